#!/usr/bin/env bash
# Cancel on page 3: the window goes, the program waits for the installer's
# rollback and then ends, and nothing of the installation is left: no file,
# no folder, no shortcut, no uninstall entry.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
# Enough files that the installation is still running when Cancel arrives
# (the stop request is read between files).
many_small_files "$E2E_WORK/big" 6000
"$(find_mkpkg)" pack "$E2E_WORK/big" "$medium/big.pkg" >/dev/null
printf '[locale]\r\n1=Next\r\n2=Cancel\r\n[general]\r\napps=big\r\n' > "$medium/setup.ini"
printf '[data]\r\narc=big.pkg\r\ndest=C:\\Big\r\npgroup=Big\r\n[links]\r\ncount=1\r\ndata1=file0001\r\nname1=First\r\n' > "$medium/big.ini"

start_installing "$medium/setup.exe"
wait_control Gauge1 'visible'
drv press Button2
expect_status 1602
grep -q . "$E2E_WORK/setup.out" && cat "$E2E_WORK/setup.out" >&2
[ -e "$(c_drive "C:\\Big\\uninstall.exe")" ] && fail "Cancel came after the installation had ended"
[ -e "$(c_drive "C:\\Big")" ] && fail "left behind: $(find "$(c_drive "C:\\Big")" | head)"
expect_no_path "$(programs_dir)/Big"
reg_key_exists Big && fail "an uninstall entry was written"
echo PASS
