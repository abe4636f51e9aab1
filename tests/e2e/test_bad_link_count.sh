#!/usr/bin/env bash
# A [links] count that is not a number: Next shows the conversion error in
# the error box, the wizard stays on page 1, and the next Next loads the
# catalogue again (and fails again).
source "$(dirname "$0")/lib.sh"
setup_wine
medium=$E2E_WORK/medium
bare_medium "$medium"
cp "$SOURCE_DIR/samples/setup.ini" "$medium/"
printf '[data]\r\narc=none.pkg\r\ndest=C:\\Bad\r\npgroup=Bad\r\n[links]\r\ncount=ten\r\n' > "$medium/sampletools.ini"

start_setup "$medium/setup.exe"
wait_form
for attempt in 1 2; do
  drv key return
  message=$(wait_box Setup) || fail "no error box (attempt $attempt)"
  [ "$message" = "'ten' is not a valid integer value." ] || fail "error box said: $message"
  answer_box Setup ok
  sleep 1
  expect_control Label1 '"Choose the application to install:" visible'
  expect_control Choice1 'visible'
  expect_control Button4 'hidden'
done
drv key escape
expect_status 1602
echo PASS
