#!/usr/bin/env bash
# The single-file installer: a medium built from the sample description with
# `mkpkg medium`, bundled into one .exe with `mkpkg bundle`, installs through
# the wizard from a folder that holds nothing else. The medium is unpacked
# into a private temporary folder that is gone afterwards, and the installed
# uninstall.exe is the plain program. Run unattended, it leaves one trace of
# the run. The same bundle with one byte changed is refused before anything
# is unpacked or installed.
source "$(dirname "$0")/lib.sh"
setup_wine
bundle="$E2E_WORK/dist/Sample Setup.exe"
sample_bundle "$bundle"

users=$WINEPREFIX/drive_c/users
unpacked() { find "$users" -type d -name 'setup-*' 2>/dev/null; }
[ -z "$(unpacked)" ] || fail "a temporary medium folder exists before the start: $(unpacked)"

start_setup "$bundle"
wait_form
folder=$(unpacked)
[ -n "$folder" ] || fail "no temporary medium folder while the wizard runs"
[ -f "$folder/setup.ini" ] && [ -f "$folder/sampletools.pkg" ] || fail "the medium is not in $folder: $(ls -A "$folder")"
cmp "$folder/setup.exe" "$SETUP_EXE" || fail "the program in $folder is not the plain program"
expect_control Label1 '"Choose the application to install:" visible'
walk_to_installing 0
wait_finished
drv press Button1
wait_setup || fail "the bundle ended with status $?"
[ -z "$(unpacked)" ] || fail "the temporary medium folder is left: $(unpacked)"

dest=$(c_drive 'C:\Program Files\Sample Tools')
cmp "$dest/readme.txt" "$SOURCE_DIR/samples/sampletools/readme.txt" || fail "readme.txt differs"
expect_file "$(programs_dir)/Sample Tools/Read me.lnk"
[ "$(stat -c %s "$dest/uninstall.exe")" = "$(stat -c %s "$SETUP_EXE")" ] ||
  fail "uninstall.exe has $(stat -c %s "$dest/uninstall.exe") bytes, setup.exe $(stat -c %s "$SETUP_EXE")"
cmp "$dest/uninstall.exe" "$SETUP_EXE" || fail "uninstall.exe is not the plain program"

# Unattended with a trace: one trace for the run, though a copy does the
# work. The bundle's own command line comes first, the ignored word and the
# status once each, the copy's steps between.
run_setup "$bundle" /quiet /bogus '/log=C:\bundle.log'
[ "$SETUP_STATUS" = 0 ] || fail "the quiet bundle ended with status $SETUP_STATUS"
trace=$(tr -d '\r' < "$(c_drive 'C:\bundle.log')")
head -1 <<<"$trace" | grep -q '^Command line: ".*\\Sample Setup\.exe" /quiet /bogus /log=C:\\bundle\.log$' ||
  fail "the trace does not begin with the bundle's command line: $trace"
[ "$(grep -c '^Command line: ' <<<"$trace")" = 1 ] || fail "the command line more than once: $trace"
[ "$(grep -cxF 'Ignored: "/bogus"' <<<"$trace")" = 1 ] || fail "the ignored word not once: $trace"
grep -qxF 'Installed.' <<<"$trace" || fail "the copy's steps are missing: $trace"
[ "$(tail -1 <<<"$trace")" = 'Exit status: 0' ] || fail "the trace does not end with the status: $trace"
[ "$(grep -c '^Exit status: ' <<<"$trace")" = 1 ] || fail "the status more than once: $trace"
[ -z "$(unpacked)" ] || fail "the temporary medium folder is left: $(unpacked)"

# One byte changed in the appended medium: an error box, status 1603, nothing
# unpacked and nothing installed.
damaged="$E2E_WORK/dist/Damaged Setup.exe"
cp "$bundle" "$damaged"
at=$(( $(stat -c %s "$SETUP_EXE") + 100 ))
printf '\x55' | dd of="$damaged" bs=1 seek=$at conv=notrunc status=none
cmp -s "$bundle" "$damaged" && fail "the byte at $at was not changed"
rm -rf "$dest"
start_setup "$damaged"
message=$(wait_box Setup) || fail "no error box for the damaged bundle"
printf '%s\n' "$message" | grep -Eq '^the archive .*Damaged Setup\.exe is damaged\.$' ||
  fail "error box said: $message"
[ -z "$(unpacked)" ] || fail "a damaged bundle was unpacked: $(unpacked)"
answer_box Setup ok
expect_status 1603
expect_no_path "$dest"

# The same file unattended: no box waits for an answer, the status says
# it failed and the trace says why.
trace=$(c_drive 'C:\damaged.log')
run_setup "$damaged" /quiet '/log=C:\damaged.log'
[ "$SETUP_STATUS" = 1603 ] || fail "the damaged bundle under /quiet ended with status $SETUP_STATUS"
grep -q 'is damaged' "$trace" || fail "the trace does not name the damage: $(cat "$trace")"
[ -z "$(unpacked)" ] || fail "a damaged bundle was unpacked: $(unpacked)"
expect_no_path "$dest"
echo PASS
