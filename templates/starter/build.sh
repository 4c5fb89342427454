#!/usr/bin/env bash
# Builds the installer of this product on Linux:
#   ./build.sh [output.exe [qlmpack options...]]   (default: out/MyProductSetup.exe)
# Options after the output go to qlmpack as they are, for example the package manager's
# manifest (docs/deploying.md):
#   ./build.sh out/MyProductSetup.exe --winget out/winget --winget-id MyCompany.MyProduct \
#              --installer-url https://example.com/downloads/MyProductSetup.exe
# Environment:
#   QLM        the QLMInstaller checkout with its build (default: two folders up, as in the
#              repository; set it when this project lives elsewhere)
#   QLM_BUILD  its build folder (default: $QLM/build)
#   QLM_SIGN   a sign command with {file}, handed to qlmpack --sign (empty: not signed)
# The product's files are the content of product/; they become the payload "App.7z".
# qlmpack here is the Linux build of the project's builder: no Wine is needed.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
QLM="${QLM:-$(cd "$HERE/../.." && pwd)}"
QLM_BUILD="${QLM_BUILD:-$QLM/build}"
OUT="${1:-$HERE/out/MyProductSetup.exe}"
shift $(( $# > 0 ? 1 : 0 ))
mkdir -p "$(dirname "$OUT")" "$HERE/out"
OUT="$(cd "$(dirname "$OUT")" && pwd)/$(basename "$OUT")"

QLMPACK="$QLM_BUILD/host/qlmpack"
for program in "$QLM_BUILD/bin/QLMInstaller.exe" "$QLM_BUILD/bin/QLMUninstaller.exe" "$QLMPACK"; do
  [ -f "$program" ] || { echo "build.sh: $program is missing: build QLMInstaller first (bash scripts/build)" >&2; exit 1; }
done

# qlmpack packs product/ into the payload itself and checks the scripts: --strict turns a
# mistyped function or hook name into a failed build instead of a surprise on a customer's
# machine.
args=(--stub "$QLM_BUILD/bin/QLMInstaller.exe"
      --config "$HERE/Global_var.lua"
      --install "$HERE/InstScript.lua"
      --uninstall "$HERE/UninstScript.lua"
      --skin "$HERE/Skin"
      --payload-dir "$HERE/product"
      --uninstaller "$QLM_BUILD/bin/QLMUninstaller.exe"
      --execution-level requireAdministrator
      --strict)
[ -f "$HERE/product.ico" ] && args+=(--icon "$HERE/product.ico")
[ -n "${QLM_SIGN:-}" ] && args+=(--sign "$QLM_SIGN")
"$QLMPACK" "${args[@]}" "$@" -o "$OUT"
echo "built $OUT"
