#!/usr/bin/env bash
# qlmpack (Linux) and qlmpack.exe (under Wine) write byte-identical installers for the demo's
# inputs: with the payload folder, as the build packs DemoSetup.exe, and with a ready 7z
# archive of that folder, defines and an icon.
#   identity_test.sh <build folder> <source folder>
set -euo pipefail
BUILD="$(cd "$1" && pwd)" ROOT="$(cd "$2" && pwd)"
work="$(mktemp -d "$BUILD/identity-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

payload="$BUILD/tools/demoapp/demo-payload"
# "--option <path>" pairs; the Windows build gets the paths through drive Z:.
inputs=(--stub "$BUILD/bin/QLMInstaller.exe" --config "$ROOT/resource/lua/Global_var.lua"
  --install "$ROOT/resource/lua/InstScript.lua" --uninstall "$ROOT/resource/lua/UninstScript.lua"
  --skin "$ROOT/Res/Skin" --uninstaller "$BUILD/bin/QLMUninstaller.exe")
# both <name> <options...>: packs with both builders into <name>-native.exe and -windows.exe.
both() {
  local name="$1"; shift
  local windows=() arg
  for arg in "$@"; do
    case "$arg" in /*) windows+=("Z:$arg") ;; *) windows+=("$arg") ;; esac
  done
  "$BUILD/host/qlmpack" "$@" -o "$work/$name-native.exe"
  "$ROOT/scripts/wine-run" "$BUILD" "$BUILD/bin/qlmpack.exe" "${windows[@]}" \
    -o "Z:$work/$name-windows.exe"
  cmp "$work/$name-native.exe" "$work/$name-windows.exe" ||
    fail "$name: the two builders wrote different installers"
}

echo "== the demo installer from its payload folder"
both folder "${inputs[@]}" --payload-dir "$payload"
cmp "$work/folder-native.exe" "$BUILD/bin/DemoSetup.exe" || fail "the build packed DemoSetup.exe otherwise"

echo "== the demo installer from a ready archive, with defines and an icon"
(cd "$payload" && 7zz a -bd -bso0 -t7z -mx=5 "$work/ready.7z" . >/dev/null)
printf '\0\0\1\0\1\0\20\20\0\0\1\0\40\0\4\0\0\0\26\0\0\0ICON' >"$work/demo.ico"
both ready "${inputs[@]}" --payload "$work/ready.7z" --icon "$work/demo.ico" \
  -D VERSION=2.5 --define "PUBLISHER=QLM Demo Team" -DCHANNEL=beta
