#!/usr/bin/env bash
# The demo installer's window road with a folder typed into the folder field, end to end under
# Wine with real pointer and keyboard input:
#   demo_typed_folder_test.sh <build dir>
# The product lands in the typed folder, the start button of the completion view launches it
# from there (the install script hands the chosen folder to the installer's own steps); the
# installer started again proposes that folder, and installing without touching it is a repair
# there; the registered quiet uninstall string removes it again, with the folder the window
# made for it.
set -euo pipefail
BUILD="$1"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/windowdrive.sh"
BIN="$BUILD/bin"
PREFIX="$BUILD/wineprefix"
WORK="$(mktemp -d)"
TYPED='C:\QLMTyped\Demo Folder'
TYPED_LINUX="$PREFIX/drive_c/QLMTyped/Demo Folder"
run_wine() { "$ROOT/scripts/wine-run" "$BUILD" "$@"; }
cleanup() {
  run_wine taskkill /f /im DemoApp.exe >/dev/null 2>&1 || true
  [ -f "$TYPED_LINUX/Uninstall.exe" ] &&
    run_wine "$TYPED\\Uninstall.exe" /UninstallSilent true >/dev/null 2>&1 || true
  rm -rf "$PREFIX/drive_c/QLMTyped" "$WORK"
}
trap cleanup EXIT
rm -rf "$PREFIX/drive_c/QLMTyped"

run_wine "$BIN/DemoSetup.exe" >/dev/null 2>&1 &
INSTALLER=$!
qlm_check "the installer window opens" qlm_wait_window "QLM Demo" 90
qlm_wait_window_pixel 210 384 "$QLM_INSTALL_BUTTON_BLUE" 30
# Replace the proposed folder: click into the field, go to its end, erase, type.
qlm_click 250 286
xdotool key End
for i in $(seq 1 60); do xdotool key BackSpace; done
xdotool type --delay 40 "$TYPED"
sleep 0.5
qlm_click 300 384
qlm_check "the install view follows" qlm_wait_window_pixel_not 60 347 FFFFFF 10
qlm_check "the completion view follows" qlm_wait_window_pixel 60 347 FFFFFF 60
qlm_check "the product was installed into the typed folder" test -f "$TYPED_LINUX/DemoApp.exe"
qlm_click 300 326
qlm_check "the installer ends with the launch" qlm_wait_exit "$INSTALLER" 0 60

# Where the launched product runs from, as Windows reports its image path.
cat > "$WORK/where.lua" <<'LUA'
for _, pid in ipairs({ Lua_GetProcessId("DemoApp.exe") }) do
  if pid ~= -1 then print("image=" .. tostring(Lua_GetImagePathByPid(pid))) end
end
LUA
image=""
for i in $(seq 1 50); do
  image="$(run_wine "$BIN/qlm_runscript.exe" "$(qlm_winpath "$WORK/where.lua")" 2>/dev/null |
           tr -d '\r' | sed -n 's/^image=//p' | head -n1)"
  [ -n "$image" ] && break
  sleep 0.2
done
echo "the product runs from: ${image:-nowhere}"
qlm_check "the start button launched the product from the typed folder" \
  test "$image" = "$TYPED\\DemoApp.exe"

run_wine taskkill /f /im DemoApp.exe >/dev/null 2>&1 || true
run_wine "$BIN/DemoSetup.exe" >/dev/null 2>&1 &
INSTALLER=$!
qlm_check "the installer window opens again" qlm_wait_window "QLM Demo" 90
qlm_wait_window_pixel 210 384 "$QLM_INSTALL_BUTTON_BLUE" 30
qlm_click 300 384
qlm_check "the repair's completion view follows" qlm_wait_window_pixel 60 347 FFFFFF 60
qlm_click 300 326
qlm_check "the repair ends with the launch" qlm_wait_exit "$INSTALLER" 0 60
qlm_check "the repair stayed in the installed product's folder" test -f "$TYPED_LINUX/DemoApp.exe"
qlm_check "the repair made no second copy" test ! -e "$PREFIX/drive_c/Program Files (x86)/QLMDemo"

run_wine taskkill /f /im DemoApp.exe >/dev/null 2>&1 || true
quiet="$(WINEPREFIX="$PREFIX" WINEDEBUG=-all wine reg query \
  'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\QLMDemo' \
  /v QuietUninstallString 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p')"
qlm_check "the quiet uninstall string names the typed folder" \
  test "$quiet" = "\"$TYPED\\Uninstall.exe\" /UninstallSilent true"
run_wine "$TYPED\\Uninstall.exe" /UninstallSilent true >/dev/null 2>&1 || true
qlm_check "the uninstall leaves nothing in the typed folder's place" test ! -e "$TYPED_LINUX"
qlm_check "the folder the window made for it goes too" test ! -e "$PREFIX/drive_c/QLMTyped"
[ "$QLM_FAILURES" = 0 ]
