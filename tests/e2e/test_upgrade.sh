#!/usr/bin/env bash
# An upgrade, quiet: version 1 of Up App (a.txt, old\old-only.txt, a
# shortcut to each, a version and a publisher in its entry), then version 2
# (a.txt changed, new-only.txt, one other shortcut, no version, no
# publisher) into the same folder. Afterwards the folder and the program
# group hold exactly version 2 and the user's own file, the entry shows
# version 2's values only, and the trace says what the upgrade removed.
# Then the quiet removal and a restart: nothing of either version is left.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkpkg=$(find_mkpkg)
sample_setup_ini "$medium" up
put_version() {  # N: the medium offers version N of Up App
  local tree=$E2E_WORK/v$1
  mkdir -p "$tree"
  echo "a of version $1" > "$tree/a.txt"
  if [ "$1" = 1 ]; then
    mkdir -p "$tree/old"
    echo "only in version 1" > "$tree/old/old-only.txt"
    printf '[data]\r\narc=up.pkg\r\ndest=C:\\Up App\r\npgroup=Up App\r\nversion=1.0\r\npublisher=Up Publisher\r\n[links]\r\ncount=2\r\ndata1=a.txt\r\nname1=A\r\ndata2=old\\old-only.txt\r\nname2=Old\\Old only\r\n' > "$medium/up.ini"
  else
    echo "only in version 2" > "$tree/new-only.txt"
    printf '[data]\r\narc=up.pkg\r\ndest=C:\\Up App\r\npgroup=Up App\r\n[links]\r\ncount=1\r\ndata1=new-only.txt\r\nname1=New\r\n' > "$medium/up.ini"
  fi
  "$mkpkg" pack "$tree" "$medium/up.pkg" >/dev/null
}
dest_win='C:\Up App'
dest=$(c_drive "$dest_win")
group=$(programs_dir)/Up\ App
listing() { (cd "$1" && find . | LC_ALL=C sort | tr '\n' ' '); }
entry() { "$WINE" reg query "$UNINSTALL_KEY\\Up App" 2>/dev/null | tr -d '\r'; }

put_version 1
run_setup "$medium/setup.exe" /quiet '/log=C:\v1.log'
[ "$SETUP_STATUS" = 0 ] || fail "version 1: status $SETUP_STATUS: $(cat "$(c_drive 'C:\v1.log')")"
expect_file "$dest/old/old-only.txt"
expect_file "$group/Old/Old only.lnk"
grep -q '^ *DisplayVersion *REG_SZ *1.0$' <<<"$(entry)" || fail "version 1's entry: $(entry)"
echo "the user's own" > "$dest/mine.txt"

put_version 2
run_setup "$medium/setup.exe" /quiet '/log=C:\v2.log'
[ "$SETUP_STATUS" = 0 ] || fail "version 2: status $SETUP_STATUS: $(cat "$(c_drive 'C:\v2.log')")"
[ "$(listing "$dest")" = ". ./a.txt ./install.log ./mine.txt ./new-only.txt ./uninstall.exe " ] ||
  fail "the folder after the upgrade: $(listing "$dest")"
[ "$(listing "$group")" = ". ./New.lnk " ] || fail "the group after the upgrade: $(listing "$group")"
cmp "$dest/a.txt" "$E2E_WORK/v2/a.txt" || fail "a.txt is not version 2's"
for name in DisplayVersion Publisher; do
  grep -q "^ *$name " <<<"$(entry)" && fail "$name of version 1 is still in the entry: $(entry)"
done
[ "$(grep -c 'REG_' <<<"$(entry)")" = 9 ] || fail "not exactly version 2's nine values: $(entry)"
trace=$(tr -d '\r' < "$(c_drive 'C:\v2.log')")
grep -qxF 'Upgraded the earlier installation of Up App: removed 3 of its files and shortcuts that this version no longer has.' <<<"$trace" ||
  fail "trace: $trace"

# The quiet removal as the entry states it, then the restart that takes
# uninstall.exe.
quiet_line=$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' <<<"$(entry)")
"$WINE" "$WIZARD_DRIVER" run "$quiet_line" "$E2E_WAIT" > "$E2E_WORK/status" || fail "could not run $quiet_line"
wait_wine_ended "the quiet removal"
[ "$(tr -d '\r\n' < "$E2E_WORK/status")" = 0 ] || fail "quiet removal: status $(cat "$E2E_WORK/status")"
restart_windows
[ "$(listing "$dest")" = ". ./mine.txt " ] || fail "left in the folder: $(listing "$dest")"
expect_no_path "$group"
reg_key_exists 'Up App' && fail "the uninstall entry is still there"
echo PASS
