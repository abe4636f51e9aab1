#!/usr/bin/env bash
# The installed uninstall.exe answered with No removes nothing and schedules
# nothing, also when it is given "/uninstall" and another log, which it
# ignores; command lines that only look like the switch start the wizard;
# then the same installation removed through the switch, which leaves no
# wininit.ini entry and deletes uninstall.exe, and so the folder, at once.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
make_medium "$medium"
install_through_wizard "$medium" 1   # the second application, "demo viewer"

dest_win='C:\Demo Viewer'
dest=$(c_drive "$dest_win")
group=$(programs_dir)/Demo\ Viewer
wininit=$(c_drive 'C:\windows\wininit.ini')
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort); }
before=$(snapshot)

start_setup "$dest/uninstall.exe"
question=$(wait_box Uninstaller) || fail "no question"
[ "$question" = "Uninstall Demo Viewer?" ] || fail "question was: $question"
answer_box Uninstaller no
expect_status 1602  # cancelled by the user
expect_no_path "$wininit"; expect_no_path "${wininit%.ini}.bak"
[ "$(snapshot)" = "$before" ] || fail "No changed files: $(diff <(echo "$before") <(snapshot))"
reg_key_exists 'Demo Viewer' || fail "No removed the uninstall entry"

# uninstall.exe by name ignores its parameters: the question names the
# installation beside it, not the log given.
start_setup "$dest/uninstall.exe" /uninstall 'C:\nowhere\install.log'
question=$(wait_box Uninstaller) || fail "no question with ignored parameters"
[ "$question" = "Uninstall Demo Viewer?" ] || fail "question was: $question"
answer_box Uninstaller no
expect_status 1602
[ "$(snapshot)" = "$before" ] || fail "No changed files: $(diff <(echo "$before") <(snapshot))"

# The switch alone, or in another letter case: the wizard, not a removal.
for args in /uninstall "/Uninstall|$dest_win\\install.log"; do
  IFS='|' read -r -a words <<<"$args"
  start_setup "$medium/setup.exe" "${words[@]}"
  wait_form
  expect_control Label1 '"Choose the application to install:" visible'
  drv press Button2
  expect_status 1602
done
[ "$(snapshot)" = "$before" ] || fail "the wizard changed files: $(diff <(echo "$before") <(snapshot))"

# By switch, from the medium, with a log path that holds a blank.
start_setup "$medium/setup.exe" /uninstall "$dest_win\\install.log"
wait_box Uninstaller >/dev/null || fail "no question"
answer_box Uninstaller yes
expect_status 0
expect_no_path "$wininit"; expect_no_path "${wininit%.ini}.bak"
expect_no_path "$dest/viewer.txt"
expect_no_path "$dest/install.log"
expect_no_path "$group"
expect_no_path "$dest"
reg_key_exists 'Demo Viewer' && fail "the uninstall entry is still there"

# A log that is not there: the open error in the error box, nothing else.
start_setup "$medium/setup.exe" /uninstall 'C:\nowhere\install.log'
message=$(wait_box Setup) || fail "no error box"
[ "$message" = 'Cannot open file C:\nowhere\install.log.' ] || fail "error box said: $message"
answer_box Setup ok
expect_status 1603  # failed
echo PASS
