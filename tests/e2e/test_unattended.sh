#!/usr/bin/env bash
# Unattended runs, as deployment tools and package managers make them, with
# their full exit statuses:
#  - /quiet: the second application of the medium into a folder given on the
#    command line; files, shortcut, log, trace and every value of the
#    uninstall entry checked;
#  - the entry's QuietUninstallString run as it stands: everything removed;
#  - /quiet with a truncated archive: 1603, the message in the trace,
#    nothing left;
#  - /passive: the progress page only, ending by itself; removal by
#    "/uninstall LOG /passive" without a question;
#  - bad usage (a switch's own fault): 1639 with the message box, or only
#    the status and the trace when quiet; /? lists the switches;
#  - the wizard scaled to the screen's DPI.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$(c_drive 'C:\medium')
make_medium "$medium"
medium_win='C:\medium'

# --- /quiet into a folder of our choice, the second application by name.
dest_win='C:\Custom Place\Viewer'
dest=$(c_drive "$dest_win")
group=$(programs_dir)/Demo\ Viewer
today=$(date +%Y%m%d)
run_setup "$medium/setup.exe" /quiet /app="Demo Viewer" "/dir=$dest_win" '/log=C:\quiet.log'
[ "$SETUP_STATUS" = 0 ] || fail "quiet install: status $SETUP_STATUS: $(cat "$(c_drive 'C:\quiet.log')")"
cmp "$dest/viewer.txt" "$SOURCE_DIR/samples/demoviewer/viewer.txt" || fail "viewer.txt differs"
cmp "$dest/uninstall.exe" "$SETUP_EXE" || fail "uninstall.exe is not a copy of setup.exe"
expect_no_path "$(c_drive 'C:\Demo Viewer')"
expect_no_path "$(c_drive 'C:\Program Files\Sample Tools')"
expect_file "$group/Demo Viewer.lnk"
grep -aq 'Custom Place\\Viewer\\viewer.txt' "$group/Demo Viewer.lnk" || fail "the shortcut does not point into the folder given"
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
counted() { le32 ${#1}; printf '%s' "$1"; }
{
  le32 2
  counted 'Demo Viewer'
  counted "$dest_win\\viewer.txt"
  counted "$PROGRAMS_DIR_WIN\\Demo Viewer\\Demo Viewer.lnk"
} > "$E2E_WORK/expected.log"
cmp "$dest/install.log" "$E2E_WORK/expected.log" || fail "install.log differs: $(od -c "$dest/install.log")"
trace=$(tr -d '\r' < "$(c_drive 'C:\quiet.log')")
grep -qxF "Installing Demo Viewer from demoviewer.pkg into $dest_win" <<<"$trace" || fail "trace: $trace"
grep -qxF 'Installed.' <<<"$trace" || fail "trace: $trace"
grep -qxF 'Exit status: 0' <<<"$trace" || fail "trace: $trace"

bytes=$(( $(stat -c %s "$dest/viewer.txt") + $(stat -c %s "$dest/uninstall.exe") ))
kib=$(( (bytes + 1023) / 1024 ))
# One query for the whole entry (each Wine start costs a second).
entry=$("$WINE" reg query "$UNINSTALL_KEY\\Demo Viewer" 2>/dev/null | tr -d '\r')
value_of() { sed -n "s/^ *$1 *REG_[A-Z]* *//p" <<<"$entry"; }
check_value() {  # name expected
  local got
  got=$(value_of "$1")
  [ "$got" = "$2" ] || fail "$1: expected [$2], got [$got]"
}
check_value DisplayName 'Demo Viewer'
check_value UninstallString "\"$dest_win\\uninstall.exe\""
check_value QuietUninstallString "\"$dest_win\\uninstall.exe\" /quiet"
check_value InstallLocation "$dest_win\\"
check_value DisplayIcon "$dest_win\\uninstall.exe"
check_value DisplayVersion '1.2'
check_value Publisher 'Sample Publisher'
check_value URLInfoAbout 'https://example.org/demo-viewer'
date_value=$(value_of InstallDate)
[ "$date_value" = "$today" ] || [ "$date_value" = "$(date +%Y%m%d)" ] || fail "InstallDate: $date_value"
grep -q '^ *EstimatedSize *REG_DWORD ' <<<"$entry" || fail "EstimatedSize is not a DWORD: $entry"
check_value EstimatedSize "$(printf '0x%x' "$kib")"
check_value NoModify 0x1
check_value NoRepair 0x1
[ "$(grep -c 'REG_' <<<"$entry")" = 12 ] || fail "not exactly the twelve values: $entry"

# --- The quiet removal, exactly as the entry states it.
quiet_line=$(value_of QuietUninstallString)
"$WINE" "$WIZARD_DRIVER" run "$quiet_line" "$E2E_WAIT" > "$E2E_WORK/status" || fail "could not run $quiet_line"
wait_wine_ended "the quiet removal"
[ "$(tr -d '\r\n' < "$E2E_WORK/status")" = 0 ] || fail "quiet removal: status $(cat "$E2E_WORK/status")"
# Before any further Wine start, which would carry out wininit.ini.
grep -q 'NUL=' "$(c_drive 'C:\windows\wininit.ini')" || fail "uninstall.exe did not schedule its own deletion"
[ "$(ls -A "$dest")" = "uninstall.exe" ] || fail "left in the install folder: $(ls -A "$dest")"
expect_no_path "$group"
reg_key_exists 'Demo Viewer' && fail "the uninstall entry is still there"
rm -rf "$(c_drive 'C:\Custom Place')"

# --- /quiet with an archive cut short: everything undone, the reason traced.
head -c $(( $(stat -c %s "$medium/demoviewer.pkg") / 2 )) "$medium/demoviewer.pkg" > "$E2E_WORK/cut.pkg"
mv "$E2E_WORK/cut.pkg" "$medium/demoviewer.pkg"
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | grep -v '^./fail.log$' | sort); }
before=$(snapshot)
run_setup "$medium/setup.exe" /QUIET '/app=demo viewer' "/dir=$dest_win" '/log=C:\fail.log'
[ "$SETUP_STATUS" = 1603 ] || fail "failed install: status $SETUP_STATUS"
trace=$(tr -d '\r' < "$(c_drive 'C:\fail.log')")
grep -q '^Failed: ' <<<"$trace" || fail "trace: $trace"
grep -qxF 'Exit status: 1603' <<<"$trace" || fail "trace: $trace"
[ "$(snapshot)" = "$before" ] || fail "left behind: $(diff <(echo "$before") <(snapshot))"
reg_key_exists 'Demo Viewer' && fail "a failed install wrote an uninstall entry"

# --- /passive: the progress page, no question, no Finish to press.
# (Too quick to catch the page reliably; that it ends by itself is the point.)
# The folder as tools escape it, with a doubled trailing backslash: the same
# folder, and no doubled backslash in any path written.
start_setup "$medium/setup.exe" /passive '/dir=C:\Passive\\'
expect_status 0
expect_file "$(c_drive 'C:\Passive\readme.txt')"
# An application without the optional keys gets no such values.
entry=$("$WINE" reg query "$UNINSTALL_KEY\\Sample Tools" 2>/dev/null | tr -d '\r')
for name in DisplayVersion Publisher URLInfoAbout; do
  [ -z "$(value_of $name)" ] || fail "$name written without its key: $entry"
done
[ "$(value_of DisplayIcon)" = 'C:\Passive\uninstall.exe' ] || fail "DisplayIcon: $entry"
[ "$(value_of InstallLocation)" = 'C:\Passive\' ] || fail "InstallLocation: $entry"
grep -aq 'C:\\Passive\\\\' "$(c_drive 'C:\Passive\install.log')" && fail "a doubled backslash in install.log"
run_setup "$medium/setup.exe" /uninstall 'C:\Passive\install.log' /passive
[ "$SETUP_STATUS" = 0 ] || fail "passive removal: status $SETUP_STATUS"
expect_no_path "$(c_drive 'C:\Passive\readme.txt')"
reg_key_exists 'Sample Tools' && fail "the uninstall entry is still there"

# --- Bad usage, only for the switches' own faults: the message box with the
# switches, then 1639.
start_setup "$medium/setup.exe" /dir
message=$(wait_box Setup) || fail "no box for bad usage"
[ "$(head -1 <<<"$message")" = '/dir needs a value.' ] || fail "bad usage box said: $message"
for entry in '/quiet: ' '/app=NAME: ' '/uninstall LOG: '; do
  grep -q "^$entry" <<<"$message" || fail "the box does not list $entry on a line of its own: $message"
done
answer_box Setup ok
expect_status 1639
# Quiet: no box, only the status and the trace, which /log gets wherever it
# stands.
run_setup "$medium/setup.exe" /quiet /quiet '/log=C:\twice.log'
[ "$SETUP_STATUS" = 1639 ] || fail "/quiet twice: status $SETUP_STATUS"
grep -q '^Bad usage: /quiet is given twice' "$(c_drive 'C:\twice.log')" ||
  fail "usage trace: $(cat "$(c_drive 'C:\twice.log')")"
run_setup "$medium/setup.exe" /quiet '/app=nothing such' '/log=C:\usage.log'
[ "$SETUP_STATUS" = 1639 ] || fail "unknown application: status $SETUP_STATUS"
grep -q 'Bad usage: The medium offers no application "nothing such"' "$(c_drive 'C:\usage.log')" ||
  fail "usage trace: $(cat "$(c_drive 'C:\usage.log')")"
# /? lists the switches and ends well.
start_setup "$medium/setup.exe" '/?'
message=$(wait_box Setup) || fail "no help box"
grep -q '/quiet' <<<"$message" || fail "help box said: $message"
answer_box Setup ok
expect_status 0

# --- At 144 DPI the wizard lays itself out half as large again (the
# 96-DPI design: client 365 x 125, panel 52 high). Without a logo, whose
# picture keeps its own size and would change the height when it loads.
rm "$medium/logo.bmp"
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wait_wine_ended "reg add"
start_setup "$medium/setup.exe"
wait_form
drv form-dump | tr -d '\r' | grep -qx 'Form "Setup" client 548x188' || fail "at 144 DPI: $(drv form-dump)"
expect_control Button1 'at 432,36 size 113x38'
drv press Button2
expect_status 1602
echo PASS
