#!/usr/bin/env bash
# One installation per application: Move App installed quietly into C:\A,
# a user's own file put beside it, then installed again into C:\B. The
# second takes the first over: C:\A keeps only the user's file, C:\B holds
# the application, its shortcut points there, and exactly one entry stays,
# naming C:\B; the trace says what was removed.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkpkg=$(find_mkpkg)
sample_setup_ini "$medium" move
tree=$E2E_WORK/tree
mkdir -p "$tree/docs"
echo "the application" > "$tree/app.txt"
echo "its guide" > "$tree/docs/guide.txt"
printf '[data]\r\narc=move.pkg\r\ndest=C:\\A\r\npgroup=Move App\r\nversion=1.0\r\n[links]\r\ncount=1\r\ndata1=app.txt\r\nname1=App\r\n' > "$medium/move.ini"
"$mkpkg" pack "$tree" "$medium/move.pkg" >/dev/null
listing() { (cd "$1" && find . | LC_ALL=C sort | tr '\n' ' '); }
group=$(programs_dir)/Move\ App

run_setup "$medium/setup.exe" /quiet '/log=C:\a.log'
[ "$SETUP_STATUS" = 0 ] || fail "into C:\\A: status $SETUP_STATUS: $(cat "$(c_drive 'C:\a.log')")"
echo "the user's own" > "$(c_drive 'C:\A')/mine.txt"

run_setup "$medium/setup.exe" /quiet '/dir=C:\B' '/log=C:\b.log'
trace=$(tr -d '\r' < "$(c_drive 'C:\b.log')")
[ "$SETUP_STATUS" = 0 ] || fail "into C:\\B: status $SETUP_STATUS: $trace"
[ "$(listing "$(c_drive 'C:\A')")" = ". ./mine.txt " ] ||
  fail "left in C:\\A: $(listing "$(c_drive 'C:\A')")"
[ "$(listing "$(c_drive 'C:\B')")" = ". ./app.txt ./docs ./docs/guide.txt ./install.log ./uninstall.exe " ] ||
  fail "in C:\\B: $(listing "$(c_drive 'C:\B')")"
[ "$(listing "$group")" = ". ./App.lnk " ] || fail "the group: $(listing "$group")"
grep -aqF 'C:\B\app.txt' "$group/App.lnk" || fail "the shortcut does not point into C:\\B"
[ "$(reg_value 'Move App' UninstallString)" = '"C:\B\uninstall.exe"' ] ||
  fail "the entry: $(reg_value 'Move App' UninstallString)"
"$WINE" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Move App' >/dev/null 2>&1 &&
  fail "an entry of the current user"
grep -qxF 'Took over the earlier installation of Move App in C:\A: removed 4 of its files and shortcuts; the folder stays, as it holds files not of it.' <<<"$trace" ||
  fail "trace: $trace"
for removed in 'C:\A\app.txt' 'C:\A\docs\guide.txt' 'C:\A\install.log' 'C:\A\uninstall.exe'; do
  grep -qxF "Removed: $removed" <<<"$trace" || fail "the trace does not name $removed: $trace"
done
echo PASS
