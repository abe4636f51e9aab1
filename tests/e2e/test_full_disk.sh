#!/usr/bin/env bash
# A destination on a nearly full disk where the files fit but the copy of
# the program as uninstall.exe does not: the installation fails with an
# error box and a non-zero status, and leaves nothing on the disk, no
# shortcut and no uninstall entry. The disk is a small tmpfs mapped as
# drive T: of the prefix (mounting needs root, as CI has).
source "$(dirname "$0")/lib.sh"
disk=$E2E_WORK/disk
mkdir -p "$disk"
exe_size=$(stat -c %s "$SETUP_EXE")
page=4096
# At least 4 MiB, and always room for the files plus half the program.
disk_size=$(( exe_size + 1048576 > 4194304 ? (exe_size + 1048576 + 1048575) / 1048576 * 1048576 : 4194304 ))
mount -t tmpfs -o size=$disk_size tmpfs "$disk" || fail "cannot mount a tmpfs (needs root)"
trap 'umount "$disk" 2>/dev/null || true; e2e_cleanup' EXIT
setup_wine
ln -s "$disk" "$WINEPREFIX/dosdevices/t:"

# One file that leaves about half the program's size free, less a margin
# for the log and the folders.
free=$(( $(stat -f -c '%a * %S' "$disk") ))
body=$(( (free - exe_size / 2 - 65536) / page * page ))
[ "$body" -gt 0 ] || fail "the disk is too small for the test"
medium=$E2E_WORK/medium
bare_medium "$medium"
mkdir -p "$E2E_WORK/app"
head -c "$body" /dev/urandom > "$E2E_WORK/app/data.bin"
"$(find_mkpkg)" pack "$E2E_WORK/app" "$medium/app.pkg" >/dev/null
sample_setup_ini "$medium" app
printf '[data]\r\narc=app.pkg\r\ndest=T:\\App\r\npgroup=Full Disk\r\n[links]\r\ncount=1\r\ndata1=data.bin\r\nname1=Data\r\n' > "$medium/app.ini"

start_installing "$medium/setup.exe"
message=$(wait_box Setup) || fail "no error box"
[ "$message" = 'Cannot copy the uninstaller to T:\App\uninstall.exe.' ] || fail "error box said: $message"
answer_box Setup ok
expect_status 1603  # failed
[ -z "$(ls -A "$disk")" ] || fail "left on the disk: $(find "$disk")"
expect_no_path "$(programs_dir)/Full Disk"
reg_key_exists 'Full Disk' && fail "an uninstall entry was written"

# An earlier installation, then a version whose file the disk cannot hold.
# Its Zstandard archive states its size: refused before anything is
# written, saying what the files need and where. A run-length archive
# states none: the write that finds the disk full fails, naming the file.
# Either way the earlier installation stays byte for byte.
rm -rf "$E2E_WORK/app"
mkdir -p "$E2E_WORK/app"
echo "version 1" > "$E2E_WORK/app/data.bin"
"$(find_mkpkg)" pack "$E2E_WORK/app" "$medium/app.pkg" >/dev/null
run_setup "$medium/setup.exe" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "version 1 did not install: status $SETUP_STATUS"
state() {
  (cd "$disk" && find . | sort && find . -type f -print0 | sort -z | xargs -0 md5sum)
  (cd "$(programs_dir)/Full Disk" && find . -type f -print0 | sort -z | xargs -0 md5sum)
  "$WINE" reg query "$UNINSTALL_KEY\\Full Disk" | tr -d '\r' | sed 1d
}
before=$(state)
free=$(( $(stat -f -c '%a * %S' "$disk") ))
size=$(( free + 1048576 ))
head -c "$size" /dev/urandom > "$E2E_WORK/app/data.bin"
for coding in zstd rle; do
  "$(find_mkpkg)" pack --coding $coding "$E2E_WORK/app" "$medium/app.pkg" >/dev/null
  run_setup "$medium/setup.exe" /quiet '/log=C:\full.log'
  [ "$SETUP_STATUS" = 1603 ] || fail "$coding: expected status 1603, got $SETUP_STATUS"
  failed=$(tr -d '\r' < "$(c_drive 'C:\full.log')" | grep '^Failed: ')
  case $coding in
    zstd) want="Failed: Not enough space on the disk of T:\\App: the files need $size bytes" ;;
    rle) want='Failed: Stream write error writing T:\App\data.bin (' ;;
  esac
  [ "${failed:0:${#want}}" = "$want" ] || fail "$coding: the trace said: $failed"
  [ "$(state)" = "$before" ] || fail "$coding: $(diff <(echo "$before") <(state) | head -20)"
done
echo PASS
