#!/usr/bin/env bash
# A re-install over an earlier installation that fails (a truncated archive)
# and one that is cancelled both leave the earlier installation byte for
# byte as it was: files, install.log, uninstall.exe, shortcuts, the uninstall
# entry. The earlier installation then removes itself; with a wininit.ini
# that cannot be written the uninstaller says so, and the restart still
# removes uninstall.exe and the install folder it leaves empty.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkpkg=$(find_mkpkg)
# Many small files, so that Cancel lands while files are still written.
pack() {  # VERSION PKG
  rm -rf "$E2E_WORK/big"
  many_small_files "$E2E_WORK/big" 4000
  mkdir -p "$E2E_WORK/big/sub"
  echo "version $1" > "$E2E_WORK/big/sub/version.txt"
  # The second version also names a file that the user made meanwhile.
  [ "$1" = 1 ] || echo "theirs" > "$E2E_WORK/big/notes.txt"
  # Run-length coded: an archive of that coding cut in half loses its
  # checksum packet with its end, so the run fails in the middle of writing
  # files, which is the rollback this test is about (a cut Zstandard
  # archive is refused before anything is written).
  "$mkpkg" pack --coding rle "$E2E_WORK/big" "$2" >/dev/null
}
pack 1 "$medium/big.pkg"
sample_setup_ini "$medium" big
printf '[data]\r\narc=big.pkg\r\ndest=C:\\Big\r\npgroup=Big\r\n[links]\r\ncount=2\r\ndata1=file0001\r\nname1=First\r\ndata2=sub\\version.txt\r\nname2=Docs\\Version\r\n' > "$medium/big.ini"
install_through_wizard "$medium"

dest=$(c_drive 'C:\Big')
group=$(programs_dir)/Big
echo "mine" > "$dest/notes.txt"   # a user's file beside the installation
state() {
  (cd "$dest" && find . -type d | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
  (cd "$group" && find . | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
  "$WINE" reg query "$UNINSTALL_KEY\\Big" | tr -d '\r' | sed 1d
}
before=$(state)
expect_same() { [ "$(state)" = "$before" ] || fail "$1: $(diff <(echo "$before") <(state) | head -20)"; }

# The second version, cut short in the middle of the archive.
pack 2 "$E2E_WORK/big2.pkg"
head -c $(($(stat -c %s "$E2E_WORK/big2.pkg") / 2)) "$E2E_WORK/big2.pkg" > "$medium/big.pkg"
start_installing "$medium/setup.exe"
message=$(wait_box Setup) || fail "no error box for the truncated archive"
[ "$message" = "Stream read error." ] || fail "error box said: $message"
answer_box Setup ok
expect_status 1603  # failed
expect_same "the failed re-install changed the earlier installation"

# The second version whole, cancelled while its files are written.
cp "$E2E_WORK/big2.pkg" "$medium/big.pkg"
start_installing "$medium/setup.exe"
wait_control Gauge1 'visible'
drv press Button2
expect_status 1602
expect_same "the cancelled re-install changed the earlier installation"

# The earlier installation is still removable. wininit.ini is made a
# folder, so that it cannot be written.
wininit=$(c_drive 'C:\windows\wininit.ini')
mkdir -p "$wininit"
start_setup "$dest/uninstall.exe"
wait_box Uninstaller >/dev/null || fail "no question"
answer_box Uninstaller yes
message=$(wait_box Setup) || fail "no error box for wininit.ini"
[ "$message" = 'Cannot create file C:\windows\wininit.ini.' ] || fail "error box said: $message"
answer_box Setup ok
expect_status 1603  # failed
[ "$(ls -A "$dest")" = "notes.txt
uninstall.exe" ] || fail "left in the install folder: $(ls -A "$dest")"
rm "$dest/notes.txt"
expect_no_path "$group"
reg_key_exists Big && fail "the uninstall entry is still there"
rmdir "$wininit"
restart_windows
expect_no_path "$dest"
echo PASS
