#!/usr/bin/env bash
# A medium as a publisher makes it, with `mkpkg medium` from a description:
#  - names and texts outside ASCII (Windows-1252) install under their own
#    names, checked on the Linux side of the prefix, and come back through
#    `mkpkg extract`;
#  - the archive with its last bytes zeroed, and cut short: refused by the
#    record in the application's INI file with 1603 before anything is
#    written (the checksum packet at the archive's end went with the end);
#  - a description without the wizard's texts: the wizard shows English
#    ones and installs.
source "$(dirname "$0")/lib.sh"
setup_wine
mkpkg=$(find_mkpkg)

src=$E2E_WORK/src
mkdir -p "$src/tools/sous-dossier"
printf 'caf\xc3\xa9\n' > "$src/tools/naïve café.txt"
printf 'été\n' > "$src/tools/sous-dossier/Été.txt"
cat > "$src/media.txt" <<'DESC'
[setup]
next = Suivant
cancel = Annuler
finish = Terminer
choose = Choisissez l'application :
installing = Installation de %…
complete = L'installation est terminée.
shortcuts = Les raccourcis vont dans le groupe %.
folder = Dossier…

[app outils]
files = tools
dest = C:\Outils été
group = Café Outils
shortcut = Lisez-moi | naïve café.txt
DESC
"$mkpkg" medium --setup "$SETUP_EXE" "$src/media.txt" "$E2E_WORK/made" >/dev/null
medium=$(c_drive 'C:\medium')
mkdir -p "$medium"
cp -r "$E2E_WORK/made/." "$medium/"

# --- Names outside ASCII, installed and read back on the Linux side.
run_setup "$medium/setup.exe" /quiet '/log=C:\pub.log'
[ "$SETUP_STATUS" = 0 ] || fail "install: status $SETUP_STATUS: $(cat "$(c_drive 'C:\pub.log')")"
dest="$WINEPREFIX/drive_c/Outils été"
cmp "$dest/naïve café.txt" "$src/tools/naïve café.txt" || fail "naïve café.txt: $(ls "$WINEPREFIX/drive_c")"
cmp "$dest/sous-dossier/Été.txt" "$src/tools/sous-dossier/Été.txt" || fail "Été.txt: $(ls -R "$dest")"
expect_file "$(programs_dir)/Café Outils/Lisez-moi.lnk"
# Wine's console writes the value in the OEM code page.
entry=$(reg_value 'Café Outils' DisplayName | iconv -f CP437 -t UTF-8)
[ "$entry" = 'Café Outils' ] || fail "entry: $entry"
"$mkpkg" extract "$medium/outils.pkg" "$E2E_WORK/back" >/dev/null
diff -r "$src/tools" "$E2E_WORK/back" || fail "extract does not give the files back"

# --- Damage at the end of the archive: refused before anything is written.
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | grep -v '^./fail.log$' | sort); }
archive=$medium/outils.pkg
cp "$archive" "$E2E_WORK/good.pkg"
size=$(stat -c %s "$archive")
for damage in zeroed cut; do
  cp "$E2E_WORK/good.pkg" "$archive"
  case $damage in
    zeroed) dd if=/dev/zero of="$archive" bs=1 seek=$((size - 8)) count=8 conv=notrunc status=none ;;
    cut) truncate -s $((size - 10)) "$archive" ;;
  esac
  before=$(snapshot)
  run_setup "$medium/setup.exe" /quiet '/dir=C:\Damaged' '/log=C:\fail.log'
  [ "$SETUP_STATUS" = 1603 ] || fail "$damage: status $SETUP_STATUS"
  trace=$(tr -d '\r' < "$(c_drive 'C:\fail.log')")
  grep -q 'outils.pkg is damaged: ' <<<"$trace" || fail "$damage: trace: $trace"
  [ "$(snapshot)" = "$before" ] || fail "$damage: written: $(diff <(echo "$before") <(snapshot))"
  "$mkpkg" check "$medium" >/dev/null && fail "$damage: mkpkg check passed it"
done

# --- No texts in the description: setup.ini gets English ones, and the
# wizard shows them on its way through an installation.
cat > "$src/english.txt" <<'DESC'
[app outils]
files = tools
dest = C:\English Tools
group = English Tools
DESC
"$mkpkg" medium --setup "$SETUP_EXE" "$src/english.txt" "$E2E_WORK/english" >/dev/null
english=$(c_drive 'C:\english-medium')
mkdir -p "$english"
cp -r "$E2E_WORK/english/." "$english/"
start_setup "$english/setup.exe"
wait_form
expect_control Label1 '"Choose the application to install:" visible'
expect_control Button1 '"Next >>"'
expect_control Button2 '"Cancel"'
drv select 0
drv press Button1
wait_control Button4 '"Folder\.\.\." visible'
expect_control Label1 '"The shortcuts go to the program group English Tools\." visible'
drv press Button1
wait_finished
expect_control Button1 '"Finish" visible'
drv press Button1
expect_status 0
cmp "$(c_drive 'C:\English Tools')/naïve café.txt" "$src/tools/naïve café.txt" ||
  fail "the English medium did not install its files"

echo "PASS: ${BASH_SOURCE[0]##*/}"
