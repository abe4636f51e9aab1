#!/usr/bin/env bash
# An application with a license and a program to start, from a medium that
# mkpkg builds out of a description: the license page (its text, Next only
# once accepted, by mouse and by keyboard, Back, Cancel there installing
# nothing), the run box on the last page starting the installed program in
# its own folder, a program that cannot be started reported with the status
# kept, and /quiet and /passive, which skip the license and start nothing.
source "$(dirname "$0")/lib.sh"
: "${RUN_MARKER:?RUN_MARKER must name run_marker.exe}"
setup_wine

# The license in the medium's code page (a copyright sign of code page 1252)
# with LF line ends, long enough to scroll.
src=$E2E_WORK/src
mkdir -p "$src/files/bin"
cp "$RUN_MARKER" "$src/files/bin/run_marker.exe"
printf 'read me\n' > "$src/files/readme.txt"
{
  printf 'LICENSE AGREEMENT\n\n\xa9 2026 Sample Publisher\n'
  for n in $(seq 1 40); do printf 'Term %d of the agreement.\n' "$n"; done
} > "$src/eula.txt"
make_logo "$src/logo.bmp"
cat > "$src/medium.txt" <<'DESCRIPTION'
[setup]
logo = logo.bmp
next = Next
cancel = Cancel
finish = Finish
choose = Choose the application to install:
installing = Installing %, please wait...
complete = The installation is complete.
shortcuts = The shortcuts go to the program group %.
folder = Folder...
run = Start %

[app licensed tools]
files = files
dest = C:\Licensed Tools
group = Licensed Tools
license = eula.txt
run = bin\run_marker.exe
shortcut = Read me | readme.txt
DESCRIPTION
medium=$E2E_WORK/medium
"$(find_mkpkg)" medium --setup "$SETUP_EXE" "$src/medium.txt" "$medium" >/dev/null ||
  fail "mkpkg medium failed"
dest_win='C:\Licensed Tools'
dest=$(c_drive "$dest_win")

# shot NAME CONTROL: with E2E_SHOTS naming a folder, the window as soon as
# CONTROL shows, saved there as NAME.png (docs/screenshots/ is made so).
shot() {
  [ -n "${E2E_SHOTS:-}" ] || return 0
  drv shot "$E2E_WORK/$1.bmp" "$2" || fail "no screenshot of $1"
  convert "$E2E_WORK/$1.bmp" "$E2E_SHOTS/$1.png"
}

# to_last_page: the wizard started, the license accepted by a click, and
# installed; the last page shown.
to_last_page() {
  start_setup "$medium/setup.exe"
  wait_form
  drv press Button1
  wait_control License1 'visible'
  drv check Accept1
  wait_control Button1 'visible enabled'
  drv press Button1
  wait_control Button4 'visible'
  drv press Button1
  wait_finished
}

# --- The license page: its text, the accept box unchecked, Next disabled.
start_setup "$medium/setup.exe"
wait_form
# The logo, loaded when the window is first idle, sets the height.
wait_control Form 'client 365x128'
page1=$(drv form-dump | tr -d '\r' | grep '^Form ')
drv press Button1
wait_control License1 'visible'
sed 's/$/\r/' "$src/eula.txt" > "$E2E_WORK/eula.crlf"
drv text License1 > "$E2E_WORK/shown.txt"
cmp "$E2E_WORK/shown.txt" "$E2E_WORK/eula.crlf" || fail "the license box shows: $(head -c 300 "$E2E_WORK/shown.txt")"
expect_control Accept1 '"I accept the license agreement" visible enabled'
line=$(control_line Accept1)
[[ $line != *checked* ]] || fail "the accept box starts checked: $line"
expect_control Button1 '"Next >>" visible disabled'
expect_control Button2 '"Cancel" visible enabled'
expect_control Back1 '"<<" visible enabled'
expect_control Choice1 'hidden'
expect_control License1 'focused'
# The page grows by the room of the license text.
drv form-dump | tr -d '\r' | grep -q '^Form "Setup" client 365x288$' ||
  fail "license page: $(drv form-dump | tr -d '\r' | grep '^Form ')"
shot license License1
# Enter does nothing while the license is not accepted.
drv key return
# The keyboard: Tab from the text to the accept box, Space toggles it and
# Next with it.
drv key tab
wait_control Accept1 'focused'
drv key space
wait_control Accept1 'checked'
expect_control Button1 'visible enabled'
expect_control License1 'visible'
drv key space
wait_control Button1 'visible disabled'
# Back: page 1 again, the window as before; Next comes back to the license
# with the box unchecked again.
drv press Back1
wait_control Choice1 'visible'
[ "$(drv form-dump | tr -d '\r' | grep '^Form ')" = "$page1" ] || fail "page 1 after Back: $(drv form-dump)"
expect_control License1 'hidden'
expect_control Accept1 'hidden'
drv press Button1
wait_control License1 'visible'
expect_control Button1 'visible disabled'
# Cancel here ends as on page 2: nothing installed.
drv press Button2
expect_status 1602
expect_no_path "$dest"
expect_no_path "$(programs_dir)/Licensed Tools"
reg_key_exists 'Licensed Tools' && fail "an uninstall entry was written"

# --- Accepted, installed, and Finish with the run box checked starts the
# program in its own folder. Enter is Next once the box is checked. The
# trace names the program and whether the desktop's shell started it.
start_setup "$medium/setup.exe" '/log=C:\run.log'
wait_form
drv press Button1
wait_control License1 'visible'
drv check Accept1
wait_control Button1 'visible enabled'
drv key return
wait_control Button4 'visible'
expect_control License1 'hidden'
drv press Button1
wait_finished
expect_control Run1 '"Start licensed tools" visible enabled at 16,28 size 264x17 checked'
shot page4-run Run1
drv key tab
wait_control Run1 'focused'
drv press Button1
expect_status 0
expect_file "$dest/bin/started.txt"
[ "$(tr -d '\r\n' < "$dest/bin/started.txt")" = "$dest_win\\bin" ] ||
  fail "started in $(cat "$dest/bin/started.txt")"
expect_file "$dest/readme.txt"
tr -d '\r' < "$(c_drive 'C:\run.log')" |
  grep -E "^Started C:\\\\Licensed Tools\\\\bin\\\\run_marker\.exe( through the desktop's shell)?$" >&2 ||
  fail "trace: $(cat "$(c_drive 'C:\run.log')")"
rm "$dest/bin/started.txt"

# --- Unchecked, Finish starts nothing.
to_last_page
drv uncheck Run1
wait_control Run1 'visible'
line=$(control_line Run1)
[[ $line != *checked* ]] || fail "the run box stayed checked: $line"
drv press Button1
expect_status 0
expect_no_path "$dest/bin/started.txt"

# --- A program that cannot be started: a message box, and the status of
# the installation stays 0.
to_last_page
rm "$dest/bin/run_marker.exe"
drv press Button1
message=$(wait_box Setup)
[ "$message" = "Cannot start $dest_win\\bin\\run_marker.exe: the file is not there." ] ||
  fail "the message box said: $message"
answer_box Setup ok
expect_status 0

# --- /quiet and /passive: no license page, nothing started.
for mode in quiet passive; do
  where="C:\\${mode^} Tools"
  run_setup "$medium/setup.exe" "/$mode" "/dir=$where"
  [ "$SETUP_STATUS" = 0 ] || fail "/$mode: status $SETUP_STATUS"
  expect_file "$(c_drive "$where")/bin/run_marker.exe"
  expect_no_path "$(c_drive "$where")/bin/started.txt"
done

# --- /quiet with all three: a license, a program to start and a desktop
# shortcut. The license is skipped, the desktop shortcut made, nothing
# started. The prefix's desktop is a link to the Unix home folder: a real
# folder takes its place.
desktop=$(c_drive "C:\\users\\$(whoami)\\Desktop")
rm -f "$desktop"
mkdir -p "$desktop"
printf 'shortcut = Start | bin\\run_marker.exe | desktop\n' >> "$src/medium.txt"
"$(find_mkpkg)" medium --setup "$SETUP_EXE" "$src/medium.txt" "$E2E_WORK/medium3" >/dev/null ||
  fail "mkpkg medium failed for the medium with a desktop shortcut"
where='C:\All Three'
run_setup "$E2E_WORK/medium3/setup.exe" /quiet "/dir=$where"
[ "$SETUP_STATUS" = 0 ] || fail "/quiet with all three keys: status $SETUP_STATUS"
expect_file "$(c_drive "$where")/bin/run_marker.exe"
expect_file "$desktop/Start.lnk"
expect_no_path "$(c_drive "$where")/bin/started.txt"
echo PASS
