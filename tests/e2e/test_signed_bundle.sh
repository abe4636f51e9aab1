#!/usr/bin/env bash
# A publisher signs the single-file installer (here with a certificate that
# openssl makes on the spot, and osslsigncode). The signed bundle verifies,
# installs, and the uninstall.exe it leaves is the plain program again: no
# security directory pointing past its end, the linker's checksum, so that
# osslsigncode finds it simply unsigned rather than damaged; and it starts
# and removes the installation.
source "$(dirname "$0")/lib.sh"
command -v osslsigncode >/dev/null && command -v openssl >/dev/null ||
  fail "osslsigncode and openssl are needed (scripts/install-deps.sh)"
setup_wine
mkpkg=$(find_mkpkg)
medium=$E2E_WORK/medium
"$mkpkg" medium --setup "$SETUP_EXE" "$SOURCE_DIR/samples/sample.medium" "$medium" >/dev/null ||
  fail "mkpkg medium failed"
bundle=$E2E_WORK/bundle.exe
"$mkpkg" bundle "$medium" "$bundle" >/dev/null || fail "mkpkg bundle failed"

keys=$E2E_WORK/keys
mkdir -p "$keys"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Setup Test Publisher' \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>/dev/null || fail "openssl could not make a certificate"
signed=$E2E_WORK/dist/Signed\ Setup.exe
mkdir -p "$E2E_WORK/dist"
osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -n 'Sample Setup' \
  -in "$bundle" -out "$signed" >/dev/null || fail "osslsigncode could not sign the bundle"
osslsigncode verify -CAfile "$keys/cert.pem" -in "$signed" >"$E2E_WORK/verify-bundle.txt" 2>&1 ||
  fail "the signed bundle does not verify: $(cat "$E2E_WORK/verify-bundle.txt")"

run_setup "$signed" /quiet '/log=C:\signed.log'
[ "$SETUP_STATUS" = 0 ] || fail "the signed bundle: status $SETUP_STATUS: $(cat "$(c_drive 'C:\signed.log')")"
dest=$(c_drive 'C:\Program Files\Sample Tools')
uninstaller=$dest/uninstall.exe
expect_file "$uninstaller"

# Unsigned, and nothing about it that a signing tool would call damaged:
# no signature table named past the end, and the checksum the linker gave
# the plain program. (osslsigncode leaves an odd last byte out of its own
# sum where the system counts it, so it calls the checksum of any program
# of odd length invalid, the plain setup.exe too: the linker's value is
# the measure.)
report=$(osslsigncode verify -in "$uninstaller" 2>&1 || true)
printf '%s\n' "$report" | grep -q 'No signature found' || fail "osslsigncode on uninstall.exe: $report"
printf '%s\n' "$report" | grep -Eiq 'not at the end|corrupt|damaged|malformed' &&
  fail "osslsigncode finds uninstall.exe damaged: $report"
checksum() { osslsigncode verify -in "$1" 2>&1 | sed -n 's/^Current PE checksum *: //p'; }
[ "$(checksum "$uninstaller")" = "$(checksum "$SETUP_EXE")" ] ||
  fail "uninstall.exe has the checksum $(checksum "$uninstaller"), the program $(checksum "$SETUP_EXE")"
cmp "$uninstaller" "$SETUP_EXE" || fail "uninstall.exe is not the plain program"

run_setup "$uninstaller" /quiet
[ "$SETUP_STATUS" = 0 ] || fail "the installed uninstall.exe: status $SETUP_STATUS"
expect_no_path "$dest/readme.txt"
echo PASS
