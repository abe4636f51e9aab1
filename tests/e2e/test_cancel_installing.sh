#!/usr/bin/env bash
# Cancel on page 3: the window goes, the program waits for the installer's
# rollback and then ends, and nothing of the installation is left: no file,
# no folder, no shortcut, no uninstall entry.
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
mkdir -p "$medium" "$E2E_WORK/big"
cp "$SETUP_EXE" "$medium/setup.exe"
# Enough data that the installation is still running when Cancel arrives.
for i in $(seq -w 1 400); do head -c 131072 /dev/urandom > "$E2E_WORK/big/file$i.bin"; done
"$(find_mkpkg)" pack "$E2E_WORK/big" "$medium/big.pkg" >/dev/null
printf '[locale]\r\n1=Next\r\n2=Cancel\r\n[general]\r\napps=big\r\n' > "$medium/setup.ini"
printf '[data]\r\narc=big.pkg\r\ndest=C:\\Big\\Tree\r\npgroup=Big\r\n[links]\r\ncount=1\r\ndata1=file001.bin\r\nname1=First\r\n' > "$medium/big.ini"

start_setup "$medium/setup.exe"
drv form-wait 30 || fail "the wizard did not show"
drv press Button1
wait_control Button4 'visible' 10
drv press Button1
wait_control Gauge1 'visible' 10
drv press Button2
wait_setup 120 || fail "setup ended with status $?"
grep -q . "$E2E_WORK/setup.out" && cat "$E2E_WORK/setup.out" >&2
expect_no_path "$(c_drive 'C:\Big')"
expect_no_path "$(programs_dir)/Big"
reg_key_exists Big && fail "an uninstall entry was written"
echo PASS
