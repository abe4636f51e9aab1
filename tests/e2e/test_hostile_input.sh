#!/usr/bin/env bash
# Input made to do harm, in one prefix: a [links] count of two thousand
# million is refused at once with a box that names key, value and limit;
# an install log whose group is "." (which would make the Programs folder
# itself the group folder) leaves the Programs folder, its entries and its
# empty subfolders alone.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
cp "$SOURCE_DIR/samples/setup.ini" "$medium/"
printf '[data]\r\narc=none.pkg\r\ndest=C:\\Huge\r\npgroup=Huge\r\n[links]\r\ncount=2000000000\r\n' > "$medium/sampletools.ini"

start_setup "$medium/setup.exe"
wait_form
drv key return
# Reading two thousand million keys would take hours; the box comes within
# the wait's minutes.
message=$(wait_box Setup) || fail "no error box"
[ "$message" = "Too many shortcuts: [links] count=2000000000, at most 1000 are allowed." ] ||
  fail "error box said: $message"
answer_box Setup ok
sleep 1
expect_control Choice1 'visible'
drv key escape
expect_status 1602  # Escape is Cancel

# The hostile log: group ".", one entry inside the Programs folder.
programs=$(programs_dir)
mkdir -p "$programs/Victim/Empty Below" "$programs/Empty One"
echo keep > "$programs/Victim/keep.lnk"
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
counted() { le32 ${#1}; printf '%s' "$1"; }
hostile=$(c_drive 'C:\hostile')
mkdir -p "$hostile"
{ le32 1; counted '.'; counted "$PROGRAMS_DIR_WIN\\Victim\\keep.lnk"; } > "$hostile/install.log"
tree() { (cd "$programs" && find . | sort); }
before=$(tree)

start_setup "$medium/setup.exe" /uninstall 'C:\hostile\install.log'
question=$(wait_box Uninstaller) || fail "no question"
[ "$question" = "Uninstall .?" ] || fail "question was: $question"
answer_box Uninstaller yes
wait_setup || fail "setup /uninstall ended with status $?"
[ "$(tree)" = "$before" ] || fail "the Programs folder changed: $(diff <(echo "$before") <(tree))"
expect_no_path "$hostile/install.log"
echo PASS
