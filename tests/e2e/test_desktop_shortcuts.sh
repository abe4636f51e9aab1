#!/usr/bin/env bash
# Shortcuts on the desktop ([links] desktopN=1): page 2 shows the desktop
# box, checked, reached by Tab and toggled by Space; the installation puts a
# real shell link on the user's desktop beside the group's, logs it, and
# the uninstaller removes it and nothing else there. Unchecked, the box
# makes none; /quiet and /passive make it. A Cancel while the shortcuts are
# made takes the desktop shortcuts with the rest. E2E_SHOT, when set, names
# a PNG file for a screenshot of page 2 with the box.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
mkdir -p "$E2E_WORK/files"
printf 'the tool\r\n' > "$E2E_WORK/files/tool.txt"
printf 'read me\r\n' > "$E2E_WORK/files/readme.txt"
"$(find_mkpkg)" pack "$E2E_WORK/files" "$medium/tool.pkg" >/dev/null
make_logo "$medium/logo.bmp"
printf '[locale]\r\n1=Next\r\n2=Cancel\r\n3=Finish\r\n4=Choose:\r\n5=Installing %%\r\n6=The installation is complete.\r\n8=The shortcuts go to the program group %%.\r\n9=Folder...\r\n[general]\r\napps=tool\r\n' > "$medium/setup.ini"
printf '[data]\r\narc=tool.pkg\r\ndest=C:\\Tool\r\npgroup=Tool Group\r\n[links]\r\ncount=2\r\ndata1=tool.txt\r\nname1=Tools\\Tool\r\ndesktop1=1\r\ndata2=readme.txt\r\nname2=Read me\r\n' > "$medium/tool.ini"

# The prefix's desktop is a link to the Unix home folder; the test's own
# folder keeps what the installations do in the prefix.
desktop=$(c_drive "C:\\users\\$(whoami)\\Desktop")
rm -f "$desktop"
mkdir -p "$desktop"
printf 'the user'"'"'s own' > "$desktop/Mine.lnk"
dest=$(c_drive 'C:\Tool')
group=$(programs_dir)/Tool\ Group
desktop_link=$desktop/Tool.lnk

# The dump line of the box shows its check mark as [x] or [ ].
press_tab_until_focus() {
  local tries
  for tries in 1 2 3 4 5 6; do
    control_line "$1" | grep -q ' focused$' && return 0
    drv key tab
    sleep 0.5
  done
  fail "$1 is not reached by Tab: $(drv form-dump | tr -d '\r')"
}

# --- The wizard: the box is on page 2, checked, and Space toggles it.
start_setup "$medium/setup.exe"
wait_form
drv select 0
drv press Button1
wait_control Button4 'visible'
expect_control DesktopBox '^DesktopBox "\[x\] Create shortcuts on the desktop" visible enabled'
if [ -n "${E2E_SHOT:-}" ]; then
  drv shot "$E2E_WORK/page2.bmp" DesktopBox || fail "no screenshot"
  convert "$E2E_WORK/page2.bmp" "$E2E_SHOT"
fi
press_tab_until_focus DesktopBox
drv key space
wait_control DesktopBox '^DesktopBox "\[ \] '
drv key space
wait_control DesktopBox '^DesktopBox "\[x\] '
drv press Button1
wait_finished
drv press Button1
expect_status 0

expect_file "$group/Tools/Tool.lnk"
expect_file "$desktop_link"
# A shell link holds its target path as text.
grep -aq 'C:\\Tool\\tool.txt' "$desktop_link" || fail "Tool.lnk on the desktop does not point at tool.txt"
same_link "$desktop_link" "$group/Tools/Tool.lnk" || fail "the desktop's Tool.lnk differs from the group's"
expect_no_path "$desktop/Read me.lnk"
# The log names it last, as a shortcut.
tail -c 40 "$dest/install.log" | grep -aq 'Desktop\\Tool\.lnk$' || fail "install.log: $(od -c "$dest/install.log" | tail -5)"

# --- The uninstaller removes it, and leaves the user's own.
start_setup "$dest/uninstall.exe"
wait_box Uninstaller >/dev/null
answer_box Uninstaller yes
expect_status 0
expect_no_path "$desktop_link"
expect_no_path "$group"
[ "$(ls -A "$desktop")" = Mine.lnk ] || fail "the desktop holds: $(ls -A "$desktop")"
[ "$(cat "$desktop/Mine.lnk")" = "the user's own" ] || fail "Mine.lnk changed"
restart_windows

# --- Unchecked, no desktop shortcut; the group's are made as ever.
start_setup "$medium/setup.exe"
wait_form
drv select 0
drv press Button1
wait_control Button4 'visible'
press_tab_until_focus DesktopBox
drv key space
wait_control DesktopBox '^DesktopBox "\[ \] '
drv press Button1
wait_finished
drv press Button1
expect_status 0
expect_file "$group/Tools/Tool.lnk"
expect_no_path "$desktop_link"
grep -aq 'Desktop' "$dest/install.log" && fail "install.log names the desktop"
run_setup "$dest/uninstall.exe" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "quiet removal: status $SETUP_STATUS"
restart_windows

# --- /quiet and /passive make the desktop shortcut: the box's default.
for mode in /quiet /passive; do
  run_setup "$medium/setup.exe" $mode
  [ "$SETUP_STATUS" = 0 ] || fail "$mode install: status $SETUP_STATUS"
  expect_file "$desktop_link"
  same_link "$desktop_link" "$group/Tools/Tool.lnk" || fail "$mode: the desktop's Tool.lnk differs from the group's"
  run_setup "$dest/uninstall.exe" /quiet
  [ "$SETUP_STATUS" = 0 ] || fail "quiet removal: status $SETUP_STATUS"
  expect_no_path "$desktop_link"
  restart_windows
done

# --- Cancel while the shortcuts are made: a stop then lets every shortcut
# be made and takes them all back, the desktop's too. Many shortcuts keep
# the installer at them long enough for the press to arrive.
links=300
{
  printf '[data]\r\narc=tool.pkg\r\ndest=C:\\Tool\r\npgroup=Tool Group\r\n[links]\r\ncount=%d\r\n' $links
  for n in $(seq 1 $links); do
    printf 'data%d=tool.txt\r\nname%d=Link%04d\r\ndesktop%d=1\r\n' "$n" "$n" "$n" "$n"
  done
} > "$medium/tool.ini"
start_installing "$medium/setup.exe"
deadline=$((SECONDS + E2E_WAIT))
until [ -e "$desktop/Link0001.lnk" ]; do
  setup_running || fail "the installation ended before its first desktop shortcut: $(setup_ended)"
  [ "$SECONDS" -lt "$deadline" ] || fail "no desktop shortcut within $E2E_WAIT s"
  sleep 0.1
done
drv press Button2
expect_status 1602
[ -e "$dest/uninstall.exe" ] && fail "Cancel came after the installation had ended"
expect_no_path "$dest"
[ "$(ls -A "$desktop")" = Mine.lnk ] || fail "the desktop holds: $(ls -A "$desktop" | head)"
reg_key_exists 'Tool Group' && fail "an uninstall entry was written"
echo PASS
