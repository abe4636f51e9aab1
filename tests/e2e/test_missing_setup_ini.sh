#!/usr/bin/env bash
# Without setup.ini every wizard text reads "error", and the application list
# holds the one name "error".
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"

start_setup "$medium/setup.exe"
wait_form
expect_control Label1 '"error" visible'
expect_control Button1 '"error >>" visible enabled'
expect_control Button2 '"error" visible enabled'
expect_control Choice1 '"#0 error" visible'
expect_control Gauge1 'hidden'
drv press Button2
expect_status 1602
echo PASS
