#!/usr/bin/env bash
# Names the system's ANSI code page cannot hold, which the program's ANSI
# calls would see as '?':
#  - a single-file installer run by a user whose temporary folder (TEMP and
#    TMP) has such a name unpacks its medium there under the folder's short
#    name, installs through the wizard and leaves nothing behind;
#  - /dir with such a name is refused at once, before anything is unpacked
#    or written, with a message that says why (status 1639, the trace); so
#    is a /log of such a name, which then writes no trace;
#  - uninstall.exe in a folder of such a name (installed there through the
#    folder's short name) removes its installation, as its name says,
#    instead of opening the wizard.
source "$(dirname "$0")/lib.sh"
setup_wine
bundle=$E2E_WORK/Setup.exe
sample_bundle "$bundle"

# Greek and Cyrillic letters: none is in code page 1252.
temp_name='Temp Ωμέγα Тест'
temp_win='C:\users\'"$(whoami)"'\'"$temp_name"
temp_dir=$(c_drive "$temp_win")
mkdir -p "$temp_dir"
for variable in TEMP TMP; do
  "$WINE" reg add 'HKCU\Environment' /v "$variable" /d "$temp_win" /f >/dev/null 2>&1 ||
    fail "cannot set $variable"
done
wait_wine_ended "reg add"
unpacked() { find "$temp_dir" -mindepth 1 -maxdepth 1 -name 'setup-*' 2>/dev/null; }

# The medium stays unpacked while the wizard runs, up to its last page.
start_installing "$bundle"
wait_finished
folder=$(unpacked)
[ -n "$folder" ] || fail "no medium folder in $temp_dir on the last page: $(ls -A "$temp_dir")"
[ -f "$folder/setup.ini" ] || fail "the medium is not in $folder: $(ls -A "$folder")"
drv press Button1
expect_status 0
[ -z "$(unpacked)" ] || fail "the medium folder is left: $(unpacked)"
expect_file "$(c_drive 'C:\Program Files\Sample Tools')/readme.txt"

# A destination the code page cannot hold: refused before any work.
trace=$(c_drive 'C:\dir.log')
run_setup "$bundle" /quiet '/dir=C:\Ωμέγα' '/log=C:\dir.log'
[ "$SETUP_STATUS" = 1639 ] || fail "/dir outside the code page ended with status $SETUP_STATUS"
grep -q "code page (1252) cannot hold" "$trace" || fail "the trace does not say why: $(cat "$trace")"
[ -z "$(unpacked)" ] || fail "the bundle was unpacked: $(unpacked)"
[ -z "$(find "$WINEPREFIX/drive_c" -maxdepth 1 -name '*μ*')" ] || fail "a folder was made"
# A trace file of such a name: refused too, with nothing written.
run_setup "$bundle" /quiet '/log=C:\Ωμέγα.log'
[ "$SETUP_STATUS" = 1639 ] || fail "/log outside the code page ended with status $SETUP_STATUS"
[ -z "$(find "$WINEPREFIX/drive_c" -maxdepth 1 -name '*.log' ! -name dir.log)" ] ||
  fail "a trace was made: $(find "$WINEPREFIX/drive_c" -maxdepth 1 -name '*.log')"

# uninstall.exe below a folder the code page cannot hold: the program sees
# that folder in its short form, but its own name long.
outside_win='C:\Ωμέγα'
mkdir -p "$(c_drive "$outside_win")"
short=$(drv short-path "$outside_win" | tr -d '\r') || fail "no short name for $outside_win"
run_setup "$bundle" /quiet "/dir=$short\Tools" '/log=C:\short.log'
[ "$SETUP_STATUS" = 0 ] || fail "install into $short\Tools: status $SETUP_STATUS: $(cat "$(c_drive 'C:\short.log')")"
tools=$(c_drive "$outside_win")/Tools
expect_file "$tools/readme.txt"
start_setup "$tools/uninstall.exe"
question=$(wait_box Uninstaller) || fail "uninstall.exe below $outside_win did not ask to remove"
[ "$question" = "Uninstall Sample Tools?" ] || fail "question was: $question"
answer_box Uninstaller yes
expect_status 0
[ "$(ls -A "$tools")" = uninstall.exe ] || fail "left below $outside_win: $(ls -A "$tools")"
grep -q 'NUL=' "$(c_drive 'C:\windows\wininit.ini')" || fail "uninstall.exe did not schedule its own deletion"
echo PASS
