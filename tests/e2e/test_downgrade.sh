#!/usr/bin/env bash
# Installing an older version over a newer one: Down App 1.10 installed
# quietly, then a medium of 1.9 (older by its numbers, though not as
# text). /quiet and /passive end with 1638 and change nothing; the wizard
# asks (No: 1602, Yes: page 2); /quiet /allowdowngrade installs 1.9.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkpkg=$(find_mkpkg)
sample_setup_ini "$medium" down
put_version() {  # VERSION: the medium offers that version of Down App
  local tree=$E2E_WORK/v$1
  mkdir -p "$tree"
  echo "a of version $1" > "$tree/a.txt"
  printf '[data]\r\narc=down.pkg\r\ndest=C:\\Down App\r\npgroup=Down App\r\nversion=%s\r\n' "$1" > "$medium/down.ini"
  "$mkpkg" pack "$tree" "$medium/down.pkg" >/dev/null
}
dest=$(c_drive 'C:\Down App')
snapshot() { (cd "$dest" && find . -type f | LC_ALL=C sort | xargs md5sum) ; reg_value 'Down App' DisplayVersion; }

put_version 1.10
run_setup "$medium/setup.exe" /quiet '/log=C:\new.log'
[ "$SETUP_STATUS" = 0 ] || fail "version 1.10: status $SETUP_STATUS: $(cat "$(c_drive 'C:\new.log')")"
before=$(snapshot)

put_version 1.9
for ui in /quiet /passive; do
  run_setup "$medium/setup.exe" "$ui" '/log=C:\old.log'
  trace=$(tr -d '\r' < "$(c_drive 'C:\old.log')")
  [ "$SETUP_STATUS" = 1638 ] || fail "$ui over a newer version: status $SETUP_STATUS: $trace"
  grep -qF 'Not installed: Down App 1.10 is installed; this medium holds the older 1.9' <<<"$trace" ||
    fail "$ui trace: $trace"
  [ "$(snapshot)" = "$before" ] || fail "$ui changed the installation: $(snapshot)"
done

# The wizard asks once page 1 is left: No ends with 1602 and changes
# nothing, Yes goes on to page 2.
ask() {
  start_setup "$medium/setup.exe"
  wait_form
  drv select 0
  drv press Button1
  local question
  question=$(wait_box Setup)
  grep -qF 'Down App 1.10 is installed; this medium holds the older 1.9.' <<<"$question" ||
    fail "the question: $question"
  answer_box Setup "$1"
}
ask no
expect_status 1602
[ "$(snapshot)" = "$before" ] || fail "No changed the installation: $(snapshot)"
ask yes
wait_control Button4 'visible'
drv press Button2
expect_status 1602
[ "$(snapshot)" = "$before" ] || fail "Cancel on page 2 changed the installation: $(snapshot)"

run_setup "$medium/setup.exe" /quiet /allowdowngrade '/log=C:\allowed.log'
trace=$(tr -d '\r' < "$(c_drive 'C:\allowed.log')")
[ "$SETUP_STATUS" = 0 ] || fail "/allowdowngrade: status $SETUP_STATUS: $trace"
grep -qx 'a of version 1.9' "$dest/a.txt" || fail "a.txt is not version 1.9's"
[ "$(reg_value 'Down App' DisplayVersion)" = 1.9 ] || fail "the entry's version: $(reg_value 'Down App' DisplayVersion)"
echo PASS
