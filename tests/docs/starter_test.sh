#!/usr/bin/env bash
# The starter project as the tutorial uses it: copied out of the repository, a program put into
# product/, built with its build.sh and signed with a throwaway certificate, installed
# silently under Wine, then removed with the Uninstall.exe it wrote.
#   starter_test.sh <build folder> <source folder>
set -euo pipefail
BUILD="$1" ROOT="$2"
work="$(mktemp -d "$BUILD/starter-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wine_run() { "$ROOT/scripts/wine-run" "$BUILD" "$@"; }

echo "== a copy of the starter with a program in product/"
cp -rL "$ROOT/templates/starter" "$work/project"
[ -f "$work/project/editor/qlminstaller.lua" ] && [ -f "$work/project/editor/skin.xsd" ] ||
  fail "the copy has no editor files"
cp "$BUILD/bin/DemoApp.exe" "$work/project/product/MyProduct.exe"

echo "== build.sh builds a signed installer"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=QLM starter test" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
export QLM="$ROOT" QLM_BUILD="$BUILD"
export QLM_SIGN="/usr/bin/osslsigncode sign -certs '$work/cert.pem' -key '$work/key.pem' -n 'My Product' -in {file} -out {file}.signed && mv {file}.signed {file}"
"$work/project/build.sh" "$work/MyProductSetup.exe" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "build.sh failed"; }
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/MyProductSetup.exe" >/dev/null 2>&1 ||
  fail "the installer is not signed"

echo "== it installs silently into Program Files (x86)"
product="$BUILD/wineprefix/drive_c/Program Files (x86)/My Product"
wine_run "$work/MyProductSetup.exe" /InstallSlience true >/dev/null 2>&1 || fail "install exit code $?"
for file in MyProduct.exe ReadMe.txt Uninstall.exe Global_var.luac UninstScript.luac Uninstall.rec; do
  [ -f "$product/$file" ] || fail "$file was not installed"
done
key='HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\My Product'
wine_run reg query "$key" /v DisplayName 2>/dev/null | grep -q 'My Product' ||
  fail "no entry in the 32-bit view of the installed-programs list"
menu="$BUILD/wineprefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/My Product.lnk"
[ -f "$menu" ] || fail "no start-menu shortcut"

echo "== Uninstall.exe removes it, and only it"
echo "the user's notes" >"$product/notes.txt"
wine_run 'C:\Program Files (x86)\My Product\Uninstall.exe' /UninstallSilent true >/dev/null 2>&1 ||
  fail "uninstall exit code $?"
[ "$(cd "$product" && find . -mindepth 1)" = "./notes.txt" ] ||
  fail "the product folder holds more than the user's file: $(cd "$product" && find . -mindepth 1)"
rm -rf "$product"
[ ! -e "$menu" ] || fail "the start-menu shortcut is still there"
if wine_run reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
echo "starter project: built, signed, installed and removed"
