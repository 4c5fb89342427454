#!/usr/bin/env bash
# Builds the installer of this product on Linux:
#   ./build.sh [output.exe]              (default: out/MyProductSetup.exe)
# Environment:
#   QLM        the QLMInstaller checkout with its build (default: two folders up, as in the
#              repository; set it when this project lives elsewhere)
#   QLM_BUILD  its build folder (default: $QLM/build)
#   QLM_SIGN   a sign command with {file}, handed to qlmpack --sign (empty: not signed)
# The product's files are the content of product/; they become the payload "App.7z".
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QLM="${QLM:-$(cd "$HERE/../.." && pwd)}"
QLM_BUILD="${QLM_BUILD:-$QLM/build}"
OUT="${1:-$HERE/out/MyProductSetup.exe}"
mkdir -p "$(dirname "$OUT")" "$HERE/out"
OUT="$(cd "$(dirname "$OUT")" && pwd)/$(basename "$OUT")"

for program in QLMInstaller.exe QLMUninstaller.exe qlmpack.exe; do
  [ -f "$QLM_BUILD/bin/$program" ] || { echo "build.sh: $QLM_BUILD/bin/$program is missing: build QLMInstaller first (bash scripts/build)" >&2; exit 1; }
done

payload="$HERE/out/payload.7z"
rm -f "$payload"
(cd "$HERE/product" && 7zz a -bd -bso0 -m0=lzma2 -mx=9 "$payload" ./*)

# qlmpack is a Windows program: it runs under Wine, which reaches Linux paths through Z:.
args=(--stub "Z:$QLM_BUILD/bin/QLMInstaller.exe"
      --config "Z:$HERE/Global_var.lua"
      --install "Z:$HERE/InstScript.lua"
      --uninstall "Z:$HERE/UninstScript.lua"
      --skin "Z:$HERE/Skin"
      --payload "Z:$payload"
      --uninstaller "Z:$QLM_BUILD/bin/QLMUninstaller.exe"
      --execution-level requireAdministrator)
[ -f "$HERE/product.ico" ] && args+=(--icon "Z:$HERE/product.ico")
[ -n "${QLM_SIGN:-}" ] && args+=(--sign "$QLM_SIGN")
"$QLM/scripts/wine-run" "$QLM_BUILD" "$QLM_BUILD/bin/qlmpack.exe" "${args[@]}" -o "Z:$OUT"
echo "built $OUT"
