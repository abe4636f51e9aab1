#!/usr/bin/env bash
# A per-user single-file installer: the sample description with scope =
# user and a relative dest, made into a medium and a bundle by mkpkg (which
# says it put the per-user program). Installed quietly, the application
# lands in the user's own programs folder, its entry is the current user's
# (none for the machine), and the program the bundle carries and the
# installed uninstall.exe ask for no administrator. The quiet removal,
# started from the entry, leaves only what waits for the user's next logon:
# uninstall.exe, as a RunOnce command of the user, with nothing in the
# machine's pending renames or wininit.ini; after a restart and that logon
# nothing of the installation is left.
source "$(dirname "$0")/lib.sh"
: "${SETUP_USER_EXE:?SETUP_USER_EXE must name setup-user.exe}"
setup_wine
mkpkg=$(find_mkpkg)
desc_dir=$E2E_WORK/description
mkdir -p "$desc_dir"
cp -r "$SOURCE_DIR/samples/sampletools" "$SOURCE_DIR/samples/demoviewer" "$desc_dir/"
sed -e 's/^\[setup\]$/[setup]\nscope = user/' -e 's/^logo = .*$//' \
    -e 's/^dest = C:\\Program Files\\Sample Tools$/dest = Sample Tools/' \
    -e 's/^dest = C:\\Demo Viewer$/dest = Demo Viewer/' \
  "$SOURCE_DIR/samples/sample.medium" > "$desc_dir/user.medium"
said=$("$mkpkg" medium --setup "$SETUP_USER_EXE" "$desc_dir/user.medium" "$E2E_WORK/medium") ||
  fail "mkpkg medium failed"
grep -qxF "setup program for installations per user: $SETUP_USER_EXE" <<<"$said" ||
  fail "mkpkg medium did not say which program: $said"
grep -q '^scope=user' "$E2E_WORK/medium/setup.ini" || fail "setup.ini: $(cat "$E2E_WORK/medium/setup.ini")"
bundle=$E2E_WORK/out/PerUserSetup.exe
mkdir -p "$(dirname "$bundle")"
said=$("$mkpkg" bundle "$E2E_WORK/medium" "$bundle") || fail "mkpkg bundle failed"
grep -q "^setup program for installations per user: " <<<"$said" || fail "mkpkg bundle: $said"

# The manifest is plain text in the program's resources.
asks_no_administrator() {
  grep -aq 'requestedExecutionLevel level="asInvoker"' "$1" || fail "$1 does not ask for asInvoker"
  if grep -aq 'requireAdministrator' "$1"; then fail "$1 asks for an administrator"; fi
}
asks_no_administrator "$bundle"

cp "$bundle" "$(c_drive 'C:\PerUserSetup.exe')"
run_setup "$(c_drive 'C:\PerUserSetup.exe')" /quiet '/log=C:\user.log'
trace=$(tr -d '\r' < "$(c_drive 'C:\user.log')")
[ "$SETUP_STATUS" = 0 ] || fail "install: status $SETUP_STATUS: $trace"
dest_win='C:\users\'"$(whoami)"'\AppData\Local\Programs\Sample Tools'
dest=$(c_drive "$dest_win")
grep -qF "into $dest_win" <<<"$trace" || fail "not installed into $dest_win: $trace"
expect_file "$dest/readme.txt"
expect_file "$dest/uninstall.exe"
asks_no_administrator "$dest/uninstall.exe"
group=$(programs_dir)/Sample\ Tools
expect_file "$group/Read me.lnk"

user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sample Tools'
entry=$("$WINE" reg query "$user_key" 2>/dev/null | tr -d '\r') || fail "no entry under $user_key"
grep -qF "InstallLocation    REG_SZ    $dest_win\\" <<<"$entry" || fail "entry: $entry"
reg_key_exists 'Sample Tools' && fail "the machine's uninstall key holds the entry too"

quiet_line=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' <<<"$entry")
"$WINE" "$WIZARD_DRIVER" run "$quiet_line" "$E2E_WAIT" > "$E2E_WORK/status" || fail "could not run $quiet_line"
wait_wine_ended "the quiet removal"
[ "$(tr -d '\r\n' < "$E2E_WORK/status")" = 0 ] || fail "quiet removal: status $(cat "$E2E_WORK/status")"
"$WINE" reg query "$user_key" >/dev/null 2>&1 && fail "the user's entry is still there"
expect_no_path "$group"
[ "$(cd "$dest" && ls)" = uninstall.exe ] || fail "left before the logon: $(ls "$dest")"
# Nothing of the machine's: only the user's RunOnce names the files.
pending=$("$WINE" reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' \
  /v PendingFileRenameOperations 2>/dev/null | tr -d '\r' || true)
grep -qi 'Sample Tools' <<<"$pending" && fail "the machine's pending renames name it: $pending"
wininit=$(c_drive 'C:\windows\wininit.ini')
if [ -f "$wininit" ] && grep -qi 'uninst' "$wininit"; then fail "wininit.ini names it: $(cat "$wininit")"; fi
grep -qF "$dest_win\\uninstall.exe" <<<"$(user_runonce)" || fail "RunOnce: $(user_runonce)"

restart_windows
user_logon
expect_no_path "$dest"
[ -z "$(user_runonce)" ] || fail "RunOnce values left: $(user_runonce)"
echo PASS
