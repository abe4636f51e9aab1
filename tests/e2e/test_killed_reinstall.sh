#!/usr/bin/env bash
# A re-install whose process dies in the middle (here every Wine process is
# killed, as a power cut would end them) leaves the earlier installation
# half replaced, with the replaced files in a hidden backup folder beside
# their journal. The next installation into the folder undoes it before it
# begins: cancelled at once, it leaves the earlier installation byte for
# byte as it was, and no backup folder.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkpkg=$(find_mkpkg)
pack() {  # VERSION PKG: many small files, so that the kill lands among them
  rm -rf "$E2E_WORK/app"
  many_small_files "$E2E_WORK/app" 2000
  mkdir -p "$E2E_WORK/app/sub"
  echo "version $1" > "$E2E_WORK/app/sub/version.txt"
  "$mkpkg" pack "$E2E_WORK/app" "$2" >/dev/null
}
pack 1 "$medium/app.pkg"
sample_setup_ini "$medium" app
printf '[data]\r\narc=app.pkg\r\ndest=C:\\App\r\npgroup=App\r\n[links]\r\ncount=1\r\ndata1=sub\\version.txt\r\nname1=Version\r\n' > "$medium/app.ini"
run_setup "$medium/setup.exe" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "first install: status $SETUP_STATUS"

dest=$(c_drive 'C:\App')
group=$(programs_dir)/App
state() {
  (cd "$dest" && find . | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
  (cd "$group" && find . | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
  "$WINE" reg query "$UNINSTALL_KEY\\App" | tr -d '\r' | sed 1d
}
before=$(state)

pack 2 "$medium/app.pkg"
start_installing "$medium/setup.exe"
# The kill comes as soon as the run has moved a few dozen files aside, long
# before its end on any machine.
backup= moved=0 deadline=$((SECONDS + E2E_WAIT))
until [ "$moved" -gt 50 ]; do
  setup_running || fail "the run was to be killed after 50 files, but $(setup_ended) with $moved moved aside"
  [ "$SECONDS" -lt "$deadline" ] ||
    fail "the run moved $moved files aside within $E2E_WAIT s, not the 50 awaited: $(ls -A "$dest" | head)"
  sleep 0.05
  backup=$(find "$dest" -maxdepth 1 -type d -name '.setup-backup*')
  [ -z "$backup" ] || moved=$(find "$backup" -name '*.bak' | wc -l)
done
kill_wine
wait "$SETUP_PID" || true
[ -f "$backup/journal" ] || fail "the killed run left no journal: $(ls -A "$dest" | head)"
[ "$(state)" != "$before" ] || fail "the kill came before the run changed anything"

start_installing "$medium/setup.exe"
wait_control Gauge1 'visible'
drv press Button2
expect_status 1602  # cancelled
after=$(state)
[ "$after" = "$before" ] || fail "not the earlier installation: $(diff <(echo "$before") <(echo "$after") | head -20)"
echo PASS
