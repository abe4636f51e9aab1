#!/usr/bin/env bash
# A full installation through all four pages, checked file by file, shortcut
# by shortcut, byte by byte in the log and in the registry; then the
# installed uninstall.exe answered with Yes, and a restart of Windows that
# removes uninstall.exe itself and the emptied install folder.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
make_medium "$medium"

install_through_wizard "$medium"

dest_win='C:\Program Files\Sample Tools'
dest=$(c_drive "$dest_win")
group=$(programs_dir)/Sample\ Tools
cmp "$dest/readme.txt" "$SOURCE_DIR/samples/sampletools/readme.txt" || fail "readme.txt differs"
cmp "$dest/docs/guide.txt" "$SOURCE_DIR/samples/sampletools/docs/guide.txt" || fail "guide.txt differs"
cmp "$dest/uninstall.exe" "$SETUP_EXE" || fail "uninstall.exe is not a copy of setup.exe"
expect_file "$group/Read me.lnk"
expect_file "$group/Guide.lnk"
# A shell link holds its target path as text.
grep -aq 'Sample Tools\\readme.txt' "$group/Read me.lnk" || fail "Read me.lnk does not point at readme.txt"

# The log: count, group name, then every file and shortcut in creation order.
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
counted() { le32 ${#1}; printf '%s' "$1"; }
expected_log=$E2E_WORK/expected.log
{
  le32 4
  counted 'Sample Tools'
  "$(find_mkpkg)" list "$medium/sampletools.pkg" | while IFS= read -r name; do
    counted "$dest_win\\$name"
  done
  counted "$PROGRAMS_DIR_WIN\\Sample Tools\\Read me.lnk"
  counted "$PROGRAMS_DIR_WIN\\Sample Tools\\Guide.lnk"
} > "$expected_log"
cmp "$dest/install.log" "$expected_log" || fail "install.log differs: $(od -c "$dest/install.log")"

[ "$(reg_value 'Sample Tools' DisplayName)" = 'Sample Tools' ] || fail "DisplayName"
# Quoted by the installer, so that a path with blanks stays one program.
[ "$(reg_value 'Sample Tools' UninstallString)" = "\"$dest_win\\uninstall.exe\"" ] || fail "UninstallString: $(reg_value 'Sample Tools' UninstallString)"

# Uninstall by name, answered with Yes.
start_setup "$dest/uninstall.exe"
question=$(wait_box Uninstaller) || fail "no question"
[ "$question" = "Uninstall Sample Tools?" ] || fail "question was: $question"
answer_box Uninstaller yes
expect_status 0
expect_no_path "$dest/readme.txt"
expect_no_path "$dest/docs"
expect_no_path "$dest/install.log"
expect_no_path "$group"
[ "$(ls -A "$dest")" = "uninstall.exe" ] || fail "left in the install folder: $(ls -A "$dest")"
# Checked before any further Wine start: Wine carries out (and renames)
# wininit.ini whenever a session starts.
wininit=$(c_drive 'C:\windows\wininit.ini')
expect_file "$wininit"
printf '\r\n[rename]\r\nNUL=C:\\PROG~' > "$E2E_WORK/wininit.head"
cmp -n "$(stat -c %s "$E2E_WORK/wininit.head")" "$wininit" "$E2E_WORK/wininit.head" ||
  fail "wininit.ini begins wrong: $(od -c "$wininit")"
tail -c 6 "$wininit" | cmp - <(printf '.EXE\r\n') || fail "wininit.ini ends wrong: $(od -c "$wininit")"
[ "$(grep -c . "$wininit")" = 3 ] || fail "wininit.ini is not three lines: $(od -c "$wininit")"

# The next start of Windows removes the uninstaller, and then the install
# folder that it leaves empty.
restart_windows
expect_no_path "$dest/uninstall.exe"
expect_no_path "$dest"
reg_key_exists 'Sample Tools' && fail "the uninstall entry is still there"
echo PASS
