#!/usr/bin/env bash
# Media coded LZMA (`--coding lzma`), installed without anyone at the
# program:
#  - a medium folder whose archives mkpkg packed with --coding lzma and
#    whose INI files carry no archive record (the installer's check pass
#    decodes the whole .xz stream before anything is written), with one
#    byte of an archive changed: 1603, "damaged" in the trace, nothing left;
#  - the same medium intact: /quiet installs the files as packed;
#  - the sample medium built with `mkpkg medium --coding lzma` and bundled
#    with `mkpkg bundle --coding lzma`: the single-file start unpacks the
#    LZMA-coded medium and /quiet installs from it.
source "$(dirname "$0")/lib.sh"
setup_wine
mkpkg=$(find_mkpkg)

# --- A medium of LZMA archives without records.
medium=$(c_drive 'C:\medium')
bare_medium "$medium"
cp "$SOURCE_DIR"/samples/*.ini "$medium/"
"$mkpkg" pack --coding lzma "$SOURCE_DIR/samples/demoviewer" "$medium/demoviewer.pkg" >/dev/null ||
  fail "mkpkg pack --coding lzma failed"
"$mkpkg" pack --coding lzma "$SOURCE_DIR/samples/sampletools" "$medium/sampletools.pkg" >/dev/null
make_logo "$medium/logo.bmp"
[ "$(head -c 6 "$medium/demoviewer.pkg" | od -An -tx1 | tr -d ' \n')" = fd377a585a00 ] ||
  fail "demoviewer.pkg is not an xz stream"
grep -qi '^arcsize' "$medium"/*.ini && fail "the sample INI files carry a record; this test needs none"

dest_win='C:\Lzma\Viewer'
dest=$(c_drive "$dest_win")

# --- One byte changed in the middle: refused before anything is written.
cp "$medium/demoviewer.pkg" "$E2E_WORK/intact.pkg"
size=$(stat -c %s "$medium/demoviewer.pkg")
printf '\x55' | dd of="$medium/demoviewer.pkg" bs=1 seek=$((size / 2)) conv=notrunc status=none
cmp -s "$medium/demoviewer.pkg" "$E2E_WORK/intact.pkg" && fail "the byte was not changed"
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | grep -v '^./fail.log$' | sort); }
before=$(snapshot)
run_setup "$medium/setup.exe" /quiet /app="Demo Viewer" "/dir=$dest_win" '/log=C:\fail.log'
[ "$SETUP_STATUS" = 1603 ] || fail "damaged archive: status $SETUP_STATUS"
trace=$(tr -d '\r' < "$(c_drive 'C:\fail.log')")
grep -q '^Failed: .*demoviewer.pkg is damaged' <<<"$trace" || fail "trace: $trace"
[ "$(snapshot)" = "$before" ] || fail "left behind: $(diff <(echo "$before") <(snapshot))"
reg_key_exists 'Demo Viewer' && fail "a failed install wrote an uninstall entry"

# --- Intact: installed as packed.
cp "$E2E_WORK/intact.pkg" "$medium/demoviewer.pkg"
run_setup "$medium/setup.exe" /quiet /app="Demo Viewer" "/dir=$dest_win" '/log=C:\lzma.log'
[ "$SETUP_STATUS" = 0 ] || fail "quiet install: status $SETUP_STATUS: $(cat "$(c_drive 'C:\lzma.log')")"
cmp "$dest/viewer.txt" "$SOURCE_DIR/samples/demoviewer/viewer.txt" || fail "viewer.txt differs"
expect_file "$(programs_dir)/Demo Viewer/Demo Viewer.lnk"
reg_key_exists 'Demo Viewer' || fail "no uninstall entry"

# --- The sample medium, LZMA throughout, as one program.
built=$E2E_WORK/medium
"$mkpkg" medium --coding lzma --setup "$SETUP_EXE" "$SOURCE_DIR/samples/sample.medium" "$built" \
  > "$E2E_WORK/medium.out" || fail "mkpkg medium --coding lzma failed"
grep -qF '(archives coded LZMA, level 9)' "$E2E_WORK/medium.out" || fail "mkpkg medium said: $(cat "$E2E_WORK/medium.out")"
bundle=$(c_drive 'C:\dist\Lzma Setup.exe')
mkdir -p "$(dirname "$bundle")"
"$mkpkg" bundle --coding lzma "$built" "$bundle" >/dev/null || fail "mkpkg bundle --coding lzma failed"
tools_win='C:\Lzma\Tools'
run_setup "$bundle" /quiet /app=sampletools "/dir=$tools_win" '/log=C:\bundle.log'
[ "$SETUP_STATUS" = 0 ] || fail "bundle: status $SETUP_STATUS: $(cat "$(c_drive 'C:\bundle.log')")"
cmp "$(c_drive "$tools_win")/readme.txt" "$SOURCE_DIR/samples/sampletools/readme.txt" ||
  fail "readme.txt differs"
echo "PASS"
