#!/usr/bin/env bash
# Removed, then installed again into the same folder before Windows starts
# anew: the removal planned uninstall.exe and the folder for deletion at the
# next start (in the registry's list of pending operations and in
# wininit.ini); the new installation takes those plans back, so after the
# restart its uninstall.exe is still there and removes it.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$(c_drive 'C:\medium')
make_medium "$medium"
dest_win='C:\Apps\Viewer'
dest=$(c_drive "$dest_win")
install() {
  run_setup "$medium/setup.exe" /quiet /app="Demo Viewer" "/dir=$dest_win" '/log=C:\install.log'
  [ "$SETUP_STATUS" = 0 ] || fail "quiet install: status $SETUP_STATUS: $(cat "$(c_drive 'C:\install.log')")"
}
wininit=$(c_drive 'C:\windows\wininit.ini')
# The pending list, one string a line, as reg shows it (\0 between strings).
pending() {
  "$WINE" reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager' \
    /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' | grep -i 'REG_MULTI_SZ' || true
}

# Wine carries out wininit.ini and the pending list whenever a session
# starts; one session, kept alive from the removal to the re-install, is
# one run of Windows between two starts.

install
wineserver -p60
run_in_session "$dest/uninstall.exe" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "quiet uninstall: status $SETUP_STATUS"
expect_file "$dest/uninstall.exe"
grep -q 'NUL=' "$wininit" || fail "the removal planned nothing in wininit.ini"
pending | grep -qi 'Apps\\Viewer' || fail "the removal planned nothing in the pending list"

run_in_session "$medium/setup.exe" /quiet /app="Demo Viewer" "/dir=$dest_win"
[ "$SETUP_STATUS" = 0 ] || fail "quiet re-install: status $SETUP_STATUS"
expect_file "$dest/uninstall.exe"
# Nothing planned for the new installation's paths any more.
if [ -f "$wininit" ]; then
  grep -qi 'NUL=.*uninst' "$wininit" && fail "wininit.ini still deletes the uninstaller: $(cat "$wininit")"
fi
pending | grep -qi 'Apps\\Viewer' && fail "still pending: $(pending)"
wineserver -k
wait_wine_ended "wineserver -k"

restart_windows
expect_file "$dest/uninstall.exe"
expect_file "$dest/viewer.txt"
run_setup "$dest/uninstall.exe" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "uninstall after the restart: status $SETUP_STATUS"
expect_no_path "$dest/viewer.txt"
reg_key_exists 'Demo Viewer' && fail "the uninstall entry is still there"
echo PASS
