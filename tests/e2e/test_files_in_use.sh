#!/usr/bin/env bash
# The installed application is running and holds one of its files open. A
# quiet re-install over it succeeds (the running program is moved aside and
# replaced at once, the held file is replaced at the next start), and after
# the restart the new version is in place with no backup folder left. With
# the new version running in turn, the uninstaller's own window asks
# Retry / Cancel about the files in use (Cancel changes nothing), and a
# quiet removal ends with 3010, its
# trace names the files in use, and after the restart nothing of the
# installation is left.
source "$(dirname "$0")/lib.sh"
: "${HELD_APP:?HELD_APP must name held_app.exe}"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkpkg=$(find_mkpkg)
pack() {  # VERSION: the program (told apart by bytes after its image) and its data
  rm -rf "$E2E_WORK/app"
  mkdir -p "$E2E_WORK/app/data"
  { cat "$HELD_APP"; echo "version $1"; } > "$E2E_WORK/app/app.exe"
  echo "version $1" > "$E2E_WORK/app/data/readme.txt"
  "$mkpkg" pack "$E2E_WORK/app" "$medium/app.pkg" >/dev/null
}
sample_setup_ini "$medium" app
printf '[data]\r\narc=app.pkg\r\ndest=C:\\InUse\r\npgroup=InUse\r\n[links]\r\ncount=1\r\ndata1=data\\readme.txt\r\nname1=Read me\r\n' > "$medium/app.ini"
dest=$(c_drive 'C:\InUse')
group=$(programs_dir)/InUse

# The application stays running across the runs of one Wine session, so
# the runs are waited for by the driver alone (wineserver -w would wait for
# the application too).
in_session() {  # EXE [ARGS...]: runs it to its end; SETUP_STATUS
  SETUP_STATUS=$(timeout 600 "$WINE" "$WIZARD_DRIVER" run "$(command_line "$@")" | tr -d '\r\n')
}
start_app() {
  rm -f "$(c_drive 'C:\ready')"
  "$WINE" "$dest/app.exe" 'C:\InUse\data\readme.txt' 'C:\ready' >/dev/null 2>&1 &
  for _ in $(seq 1200); do [ -f "$(c_drive 'C:\ready')" ] && return; sleep 0.1; done
  fail "the application did not start within 120 s"
}
backups() { find "$dest" -maxdepth 1 -name '.setup-backup*' 2>/dev/null; }

pack 1
run_setup "$medium/setup.exe" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "first install: status $SETUP_STATUS"
start_app

pack 2
in_session "$medium/setup.exe" /quiet '/log=C:\reinstall.log'
trace=$(tr -d '\r' < "$(c_drive 'C:\reinstall.log')")
case "$SETUP_STATUS" in
  0 | 3010) ;;
  *) fail "re-install over the running program: status $SETUP_STATUS: $trace" ;;
esac
tail -c 10 "$dest/app.exe" | grep -q 'version 2' || fail "the running program was not replaced: $trace"
if [ "$SETUP_STATUS" = 3010 ]; then
  grep -qF 'C:\InUse\data\readme.txt' <<<"$trace" || fail "the trace names no held file: $trace"
fi
wineserver -k
restart_windows
grep -q 'version 2' "$dest/data/readme.txt" || fail "the held file is not the new one after the restart"
tail -c 10 "$dest/app.exe" | grep -q 'version 2' || fail "the program is not the new one after the restart"
[ -z "$(backups)" ] || fail "backup folders left after the restart: $(backups)"
reg_key_exists InUse || fail "the uninstall entry is gone"

# The uninstaller's full run asks, once the user said Yes, about the files
# in use; Cancel changes nothing.
start_app
before=$(cd "$dest" && find . | sort)
"$WINE" "$WIZARD_DRIVER" run "$(command_line "$dest/uninstall.exe")" >"$E2E_WORK/ui.status" 2>&1 &
ui=$!
drv box-wait Uninstaller 60 >/dev/null || fail "no question"
drv box-answer Uninstaller yes
question=
for _ in $(seq 60); do
  question=$(drv box-wait Uninstaller 5 | tr -d '\r') || true
  grep -q 'Retry' <<<"$question" && break
done
grep -q 'Retry' <<<"$question" || fail "no question about the files in use: $question"
drv box-answer Uninstaller cancel
for _ in $(seq 1200); do kill -0 "$ui" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ui" 2>/dev/null && fail "the uninstaller did not end within 120 s after Cancel"
[ "$(tr -d '\r\n' < "$E2E_WORK/ui.status")" = 1602 ] || fail "Cancel: status $(cat "$E2E_WORK/ui.status")"
[ "$(cd "$dest" && find . | sort)" = "$before" ] || fail "Cancel changed the installation"
reg_key_exists InUse || fail "Cancel removed the uninstall entry"

in_session "$dest/uninstall.exe" /quiet '/log=C:\remove.log'
trace=$(tr -d '\r' < "$(c_drive 'C:\remove.log')")
[ "$SETUP_STATUS" = 3010 ] || fail "quiet removal with files in use: status $SETUP_STATUS: $trace"
for held in 'C:\InUse\app.exe' 'C:\InUse\data\readme.txt'; do
  grep -qF "$held" <<<"$trace" || fail "the trace does not name $held: $trace"
done
grep -q '^Removed\.$' <<<"$trace" && fail "\"Removed.\" while files stay: $trace"
reg_key_exists InUse && fail "the uninstall entry stayed although everything is planned"
wineserver -k
restart_windows
expect_no_path "$dest"
expect_no_path "$group"
echo PASS
