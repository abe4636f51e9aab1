#!/usr/bin/env bash
# A medium without a license or a program to start shows the wizard as it
# always did: every control of pages 1, 2 (before and after Folder...) and
# 4 with its text, state, place and the keyboard focus, compared line by
# line with expected/sample_pages.txt, taken from the program before the
# license page, the run box and the desktop box existed. Their controls
# stay hidden.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
make_medium "$medium"

# dump_page TITLE: the page's dump under a title line, without the controls
# an application's license, run or desktop shortcuts add (checked hidden here), and with the
# hidden gauge's last value, which depends on the timing, left out.
new_controls='^(License1|Accept1|Back1|Run1|DesktopBox) '
dump_page() {
  drv form-dump | tr -d '\r' > "$E2E_WORK/dump"
  grep -E "$new_controls" "$E2E_WORK/dump" | grep -v ' hidden ' &&
    fail "$1 shows a control of the license page, the run box or the desktop box"
  echo "== $1"
  grep -Ev "$new_controls" "$E2E_WORK/dump" | sed -E 's/^Gauge1 "[0-9]+" hidden/Gauge1 "N" hidden/'
}

start_setup "$medium/setup.exe"
wait_form
# The logo, loaded when the window is first idle, sets the height.
wait_control Form 'client 365x128'
{
  dump_page 'page 1'
  drv press Button1
  wait_control Button4 'visible'
  dump_page 'page 2'
  drv press Button4
  wait_control Edit1 'visible'
  dump_page 'page 2, folder shown'
  drv press Button1
  wait_finished
  dump_page 'page 4'
} > "$E2E_WORK/pages.txt"
drv press Button1
expect_status 0
diff "$E2E_DIR/expected/sample_pages.txt" "$E2E_WORK/pages.txt" >&2 ||
  fail "the pages differ from expected/sample_pages.txt (above: - expected, + now)"
echo PASS
