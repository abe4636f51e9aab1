#!/usr/bin/env bash
# Shared ground of the end-to-end tests (sourced by each test_*.sh, and by
# scripts/demo.sh): a virtual X display, a Wine prefix with a virtual
# desktop (a copy of a prepared template, or a fresh one), a medium built
# from samples/ with mkpkg, the wizard started from it, and the driver that
# works its window.
#
# Needs SETUP_EXE and WIZARD_DRIVER (the win64 build's bin/setup.exe and
# bin/wizard_driver.exe). SETUP_NATIVE_MKPKG names the native mkpkg; without
# it mkpkg is built once from the source tree.
set -euo pipefail

E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE_DIR=${SETUP_SOURCE_DIR:-$(cd "$E2E_DIR/../.." && pwd)}
: "${SETUP_EXE:?SETUP_EXE must name setup.exe}" "${WIZARD_DRIVER:?WIZARD_DRIVER must name wizard_driver.exe}"

E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/setup-e2e.XXXXXX")
export WINEPREFIX=$E2E_WORK/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)
XVFB_PID=
SETUP_PID=
# How long a wait lasts when nothing else bounds it, in seconds: minutes,
# for a 2-core machine that others keep busy. Every wait ends as soon as
# what it waits for comes, so the limit costs nothing when all is well.
E2E_WAIT=${E2E_WAIT:-300}

e2e_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_WORK"; else echo "kept $E2E_WORK" >&2; fi
}
trap e2e_cleanup EXIT
# A command that stops the test under `set -e` names itself, so that no
# failure is silent. Only at the top level: inside a command substitution
# a failure (or a pipe closed early) is the business of the command using it.
set -E
trap 'e2e_status=$?; [ "$BASH_SUBSHELL" != 0 ] || echo "FAIL: ${BASH_SOURCE[0]##*/}:$LINENO: \"$BASH_COMMAND\" ended with status $e2e_status" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A display of our own, unless the caller wants to watch on theirs.
start_display() {
  if [ -n "${E2E_USE_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then return; fi
  exec 3> "$E2E_WORK/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$E2E_WORK/xvfb.out" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  local deadline=$((SECONDS + E2E_WAIT))
  until [ -s "$E2E_WORK/display" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb ended before it named its display: $(cat "$E2E_WORK/xvfb.out")"
    [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb named no display within $E2E_WAIT s"
    sleep 0.1
  done
  export DISPLAY=":$(cat "$E2E_WORK/display")"
}

# The processes of our prefix (found by their WINEPREFIX), for the message
# of a wait that failed.
wine_processes() {
  local pid list=
  for pid in $(pgrep -u "$(id -u)"); do
    tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    list+="$(tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | cut -c1-100); "
  done
  printf '%s' "${list:-none}"
}

# wait_wine_ended WHAT: until the prefix's Wine session has ended (every
# program of it, and the wineserver), after WHAT.
wait_wine_ended() {
  timeout "$E2E_WAIT" wineserver -w ||
    fail "Wine's session did not end within $E2E_WAIT s after $1; still running: $(wine_processes)"
}

# wine_ready WHAT: after WHAT (wineserver -k, wineboot -r) ended a session,
# the old one is gone and a new one is up: its boot work done and its
# desktop shown, so that nothing after it times Wine's start-up.
wine_ready() {
  wait_wine_ended "$1"
  timeout "$E2E_WAIT" "$WINE" "$WIZARD_DRIVER" desktop-wait "$E2E_WAIT" 2>"$E2E_WORK/ready.err" ||
    fail "Wine did not come up within $E2E_WAIT s after $1: $(cat "$E2E_WORK/ready.err"); running: $(wine_processes)"
}

# Boots a fresh prefix whose programs all share one virtual desktop, so that
# the driver sees the wizard's windows and screenshots show the window frames.
build_prefix() {
  timeout "$E2E_WAIT" "$WINE" wineboot -i >/dev/null 2>&1 ||
    fail "wineboot -i did not boot the prefix within $E2E_WAIT s (status $?)"
  wait_wine_ended "wineboot -i"
  # This Wine looks for the fonts of its own package (fonts-wine) only in
  # the prefix's Fonts folder; without Marlett there, window frames show
  # letters ("r" for the close box) where their symbols belong.
  local font
  for font in /usr/share/wine/fonts/*.ttf; do
    [ -e "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  prefix_reg_add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  prefix_reg_add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480 /f
  wait_wine_ended "setting up the desktop"
}

# reg add on a freshly booted prefix now and then ends with status 1 while
# the prefix is still settling; a second try a moment later goes through.
prefix_reg_add() {
  local try
  for try in 1 2 3; do
    "$WINE" reg add "$@" >/dev/null 2>&1 && return 0
    sleep 1
  done
  "$WINE" reg add "$@"
}

# The test's own prefix: a copy of the template that CTest prepares once per
# build folder (SETUP_WINE_TEMPLATE, see make_prefix_template.sh), or a
# freshly booted one when no template is named (scripts/demo.sh).
init_prefix() {
  if [ -z "${SETUP_WINE_TEMPLATE:-}" ]; then
    build_prefix
    return
  fi
  [ -d "$SETUP_WINE_TEMPLATE" ] || fail "no prefix template at $SETUP_WINE_TEMPLATE"
  cp -a "$SETUP_WINE_TEMPLATE" "$WINEPREFIX"
}

setup_wine() {
  start_display
  init_prefix
}

# The unix path of a path on the prefix's drive C:.
c_drive() { printf '%s/drive_c/%s' "$WINEPREFIX" "$(printf '%s' "$1" | sed 's|^[Cc]:\\||; s|\\|/|g')"; }

PROGRAMS_DIR_WIN='C:\users\'"$(whoami)"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs'
programs_dir() { c_drive "$PROGRAMS_DIR_WIN"; }

# The native packer; built once per user when no path is given.
find_mkpkg() {
  if [ -n "${SETUP_NATIVE_MKPKG:-}" ] && [ -x "$SETUP_NATIVE_MKPKG" ]; then
    echo "$SETUP_NATIVE_MKPKG"
    return
  fi
  local build="${TMPDIR:-/tmp}/setup-e2e-native-$(id -u)"
  (
    flock 9
    if [ ! -x "$build/bin/mkpkg" ]; then
      cmake -S "$SOURCE_DIR" -B "$build" -DSETUP_TESTS=OFF >/dev/null
      cmake --build "$build" -j2 --target mkpkg >/dev/null
    fi
  ) 9> "$build.lock"
  echo "$build/bin/mkpkg"
}

# sample_bundle EXE: the sample medium built from its description with
# `mkpkg medium` (in $E2E_WORK/medium, with the program under test) and
# bundled into the single-file installer EXE with `mkpkg bundle`.
sample_bundle() {
  local mkpkg medium=$E2E_WORK/medium
  mkpkg=$(find_mkpkg)
  "$mkpkg" medium --setup "$SETUP_EXE" "$SOURCE_DIR/samples/sample.medium" "$medium" >/dev/null ||
    fail "mkpkg medium failed"
  mkdir -p "$(dirname "$1")"
  "$mkpkg" bundle "$medium" "$1" >/dev/null || fail "mkpkg bundle failed"
}

# bare_medium DIR: a medium folder that holds only setup.exe so far.
bare_medium() {
  mkdir -p "$1"
  cp "$SETUP_EXE" "$1/setup.exe"
}

# sample_setup_ini DIR APPS: the sample setup.ini in the medium DIR, offering
# only the applications APPS (the value of its apps= key).
sample_setup_ini() {
  sed "s/^apps=.*/apps=$2/" "$SOURCE_DIR/samples/setup.ini" > "$1/setup.ini"
}

# same_link A B: whether two shell links name the same paths (target,
# working folder, icon). Their bytes may differ: a link also holds the times
# its folders had when it was made, and reading a folder for the first link
# can change its access time before the second.
same_link() {
  [ "$(link_paths "$1")" = "$(link_paths "$2")" ]
}
link_paths() {  # the paths a link holds, in both of its encodings
  { strings -a -n 4 "$1"; strings -a -n 4 -e l "$1"; } | grep -F '\'
}

# many_small_files DIR COUNT: COUNT files of 4 random KiB, file0000 on, so
# that an installation lasts long enough for a Cancel or a kill to land
# among them (each file costs a create).
many_small_files() {
  mkdir -p "$1"
  head -c $(($2 * 4096)) /dev/urandom | split -b 4096 -a 4 -d - "$1/file"
}

# make_medium DIR: setup.exe, setup.ini, the application INI files, their
# archives packed from samples/ and a logo made on the spot.
make_medium() {
  local medium=$1 mkpkg
  mkpkg=$(find_mkpkg)
  bare_medium "$medium"
  cp "$SOURCE_DIR"/samples/*.ini "$medium/"
  "$mkpkg" pack "$SOURCE_DIR/samples/sampletools" "$medium/sampletools.pkg" >/dev/null
  "$mkpkg" pack "$SOURCE_DIR/samples/demoviewer" "$medium/demoviewer.pkg" >/dev/null
  make_logo "$medium/logo.bmp"
}

make_logo() {
  convert -size 240x60 gradient:navy-royalblue -fill white -pointsize 22 \
    -annotate +12+38 'Sample Setup' "BMP3:$1"
}

# The Windows path of a Unix path: on drive C: when it lies in the prefix's
# drive_c (as Wine itself names such a program), else on Z:.
win_path() {
  local path=$1
  case "$path" in
    "$WINEPREFIX/drive_c/"*) path="C:/${path#"$WINEPREFIX/drive_c/"}" ;;
    *) path="Z:$path" ;;
  esac
  printf '%s' "${path//\//\\}"
}

# A Windows command line: the program's Windows path, then the arguments,
# each in double quotes when it holds a blank.
command_line() {
  local line arg
  line="\"$(win_path "$1")\""
  shift
  for arg in "$@"; do
    case "$arg" in
      *" "*) line+=" \"$arg\"" ;;
      *) line+=" $arg" ;;
    esac
  done
  printf '%s' "$line"
}

# start_setup EXE [ARGS...]: runs the program in the background, through the
# driver, which waits for it and reports its full exit status.
start_setup() {
  "$WINE" "$WIZARD_DRIVER" run "$(command_line "$@")" >"$E2E_WORK/setup.status" \
    2>"$E2E_WORK/setup.out" &
  SETUP_PID=$!
}

# Whether the program started by start_setup is still running: the driver
# writes its status when it ends, and ends itself then.
setup_running() {
  [ ! -s "$E2E_WORK/setup.status" ] && kill -0 "$SETUP_PID" 2>/dev/null
}

# What the program left when it ended before something it should have
# shown, for messages.
setup_ended() {
  printf 'the program ended (status %s%s)' "$(tr -d '\r\n' < "$E2E_WORK/setup.status")" \
    "$(grep -q . "$E2E_WORK/setup.out" && printf '; %s' "$(tr -d '\r' < "$E2E_WORK/setup.out")")"
}

# Waits for the program; SETUP_STATUS then holds its full exit status, and
# the result is success for status 0. Fails when it does not end in time.
wait_setup() {
  local seconds=${1:-$E2E_WAIT}
  local deadline=$((SECONDS + seconds))
  SETUP_STATUS=
  while kill -0 "$SETUP_PID" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "the program did not end within $seconds s; $(drv_windows); running: $(wine_processes)"
    sleep 0.1
  done
  wait "$SETUP_PID" || fail "the driver could not run the program: $(cat "$E2E_WORK/setup.out")"
  wait_wine_ended "the program ended"
  SETUP_STATUS=$(tr -d '\r\n' < "$E2E_WORK/setup.status")
  [ -n "$SETUP_STATUS" ] || fail "no exit status"
  [ "$SETUP_STATUS" = 0 ]
}

# expect_status STATUS [seconds]: waits for the program, which must end with
# exactly STATUS.
expect_status() {
  wait_setup "${2:-$E2E_WAIT}" || true
  [ "$SETUP_STATUS" = "$1" ] || fail "expected exit status $1, got $SETUP_STATUS"
}

# run_setup EXE [ARGS...]: runs the program to its end (for runs that show
# nothing); SETUP_STATUS holds its full exit status.
run_setup() {
  start_setup "$@"
  wait_setup || true
}

# run_in_session EXE [ARGS...]: runs the program to its end through the
# driver in the foreground, leaving the session to end by itself;
# SETUP_STATUS holds its full exit status.
run_in_session() {
  SETUP_STATUS=$("$WINE" "$WIZARD_DRIVER" run "$(command_line "$@")" "$E2E_WAIT" | tr -d '\r\n')
  [ -n "$SETUP_STATUS" ] || fail "no exit status from $(command_line "$@")"
}

# A Wine program that starts a session hands its standard error on to the
# wineserver and the session's own programs, which keep it open until the
# session ends. So the standard error of a Wine program never goes into a
# command substitution here (that would wait for the session's end): it
# goes to a file.
drv() { "$WINE" "$WIZARD_DRIVER" "$@"; }

# The windows shown now, for messages.
drv_windows() { drv windows 2>/dev/null | tr -d '\r'; }

# wait_form [seconds]: until the wizard window is shown; fails at once when
# the program ends first.
wait_form() {
  local seconds=${1:-$E2E_WAIT}
  local deadline=$((SECONDS + seconds))
  until drv form-wait 10 2>"$E2E_WORK/form.err"; do
    setup_running || fail "the wizard was awaited, but $(setup_ended)"
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "the wizard window was not shown within $seconds s: $(tr -d '\r' < "$E2E_WORK/form.err")"
  done
}

# wait_box CAPTION [seconds]: until a message box with that caption is
# shown; prints its text. Fails at once when the program ends first.
wait_box() {
  local caption=$1 seconds=${2:-$E2E_WAIT} text
  local deadline=$((SECONDS + seconds))
  until text=$(drv box-wait "$caption" 10 2>"$E2E_WORK/box.err"); do
    setup_running || fail "the message box \"$caption\" was awaited, but $(setup_ended)"
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "no message box \"$caption\" within $seconds s: $(tr -d '\r' < "$E2E_WORK/box.err")"
  done
  printf '%s\n' "$text" | tr -d '\r'
}

# answer_box CAPTION yes|no|ok: presses the button and waits until the box
# is gone.
answer_box() { drv box-answer "$1" "$2" "$E2E_WAIT" || fail "could not answer the message box \"$1\" with $2"; }

# The text a control shows, from the driver's dump.
control_line() { drv form-dump | tr -d '\r' | grep "^$1 "; }

# expect_control NAME PATTERN: the dump line of NAME matches PATTERN (grep -E).
expect_control() {
  local line
  line=$(control_line "$1") || fail "no control $1"
  printf '%s\n' "$line" | grep -Eq -- "$2" || fail "$1: expected /$2/, got: $line"
}

# wait_control NAME PATTERN [seconds]: until the dump line of NAME matches;
# fails at once when the program ends first.
wait_control() {
  local name=$1 pattern=$2 seconds=${3:-$E2E_WAIT} line
  local deadline=$((SECONDS + seconds))
  until line=$(control_line "$name" 2>"$E2E_WORK/control.err") && grep -Eq -- "$pattern" <<<"$line"; do
    setup_running || fail "$name was awaited to match /$pattern/, but $(setup_ended)"
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "$name did not match /$pattern/ within $seconds s; last seen: ${line:-$(tr -d '\r' < "$E2E_WORK/control.err")}"
    sleep 0.5
  done
}

# restart_windows: a new Wine session, which carries out wininit.ini and
# the renames pending in the registry. What the restart did is for the test
# to check; wineboot's own status says nothing about it, so a non-zero one
# is reported without stopping the test.
restart_windows() {
  local status=0
  timeout "$E2E_WAIT" "$WINE" wineboot -r >/dev/null 2>&1 || status=$?
  [ "$status" != 124 ] || fail "wineboot -r did not end within $E2E_WAIT s; running: $(wine_processes)"
  [ "$status" = 0 ] || echo "note: wineboot -r ended with status $status" >&2
  wine_ready "wineboot -r"
}

# kill_wine: ends every program of the prefix at once, as a power cut
# would, and waits until Wine is up again.
kill_wine() {
  wineserver -k
  wine_ready "wineserver -k"
}

# user_logon: what Windows does for the user at the next logon and Wine
# never does (its wineboot runs only the machine's RunOnce): each value of
# the user's RunOnce key is deleted and its command run, in the order of
# their names, one after the other.
USER_RUNONCE_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce'
user_runonce() { "$WINE" reg query "$USER_RUNONCE_KEY" 2>/dev/null | tr -d '\r' | grep ' REG_SZ ' || true; }
user_logon() {
  local name command status
  while IFS= read -r line; do
    name=$(sed -E 's/^ +(.*[^ ]) +REG_SZ +.*$/\1/' <<<"$line")
    command=$(sed -E 's/^ +.*[^ ] +REG_SZ +//' <<<"$line")
    "$WINE" reg delete "$USER_RUNONCE_KEY" /v "$name" /f >/dev/null 2>&1 ||
      fail "could not delete the RunOnce value $name"
    status=$("$WINE" "$WIZARD_DRIVER" run "$command" "$E2E_WAIT" | tr -d '\r\n') ||
      fail "could not run $command"
    [ "$status" = 0 ] || echo "note: the RunOnce command $command ended with status $status" >&2
  done < <(user_runonce | LC_ALL=C sort)
  wait_wine_ended "the logon's RunOnce commands"
}

expect_file() { [ -f "$1" ] || fail "missing file $1"; }
expect_no_path() { [ ! -e "$1" ] || fail "still there: $1"; }

UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
reg_value() { "$WINE" reg query "$UNINSTALL_KEY\\$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"; }
reg_key_exists() { "$WINE" reg query "$UNINSTALL_KEY\\$1" >/dev/null 2>&1; }

# install_through_wizard MEDIUM [INDEX]: all four pages with the defaults.
install_through_wizard() {
  install_with_program "$1/setup.exe" "${2:-0}"
}

# start_installing EXE [INDEX]: starts the program and takes the wizard
# past its first two pages with the defaults (application INDEX), so that
# the installation is under way.
start_installing() {
  start_setup "$1"
  wait_form
  walk_to_installing "${2:-0}"
}

# walk_to_installing [INDEX]: from the shown first page, Next twice with
# application INDEX chosen. A press is posted to the wizard, so each step
# waits for something only the next page shows: the buttons of the page
# just left still read as visible and enabled until the press is handled.
walk_to_installing() {
  drv select "${1:-0}"
  drv press Button1
  wait_control Button4 'visible'
  drv press Button1
}

# wait_finished [seconds]: until the last page reports success; then
# its button (Finish) is the one to press.
wait_finished() {
  wait_control Label1 '"The installation is complete\."' "${1:-$E2E_WAIT}"
  expect_control Button1 'visible enabled'
}

# install_with_program EXE [INDEX]: all four pages with the defaults,
# started from any program file (a single-file installer, for one).
install_with_program() {
  start_installing "$@"
  wait_finished
  drv press Button1
  expect_status 0
}
