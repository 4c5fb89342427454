#!/usr/bin/env bash
# docs/deploying.md as a deployment tool follows it. The starter project is built with its
# build.sh and the package manager's manifest; the three files are validated against the
# package manager's own schemas (read in place, from ../shared/data/winget beside the source
# folder or QLM_WINGET_SCHEMAS), the hash is the installer's and the page's sample is the
# starter's manifest. The installer then runs with the manifest's switches as the package
# manager puts them together, and the uninstall entry it writes is the manifest's; it is
# removed with the entry's quiet uninstall command. Then the page's Intune and Configuration
# Manager lines install, detect and remove the product, and qlmdbgview prints debug lines in
# UTF-8. Command lines run from batch files through cmd, as the tools hand them to Windows.
#   deploying_test.sh <build folder> <source folder>
set -euo pipefail
BUILD="$(cd "$1" && pwd)" ROOT="$(cd "$2" && pwd)"
SCHEMAS="${QLM_WINGET_SCHEMAS:-$ROOT/../shared/data/winget}"
DOC="$ROOT/docs/deploying.md"
# Debian's Python with python3-jsonschema and python3-yaml (scripts/bootstrap), whatever else
# the PATH offers.
PYTHON=/usr/bin/python3
work="$(mktemp -d "$BUILD/deploying-test.XXXXXX")"
drive_c="$BUILD/wineprefix/drive_c"
trap 'rm -rf "$work" "$drive_c/deploy-test"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wine_run() { "$ROOT/scripts/wine-run" "$BUILD" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# run_line <name> <command line>: runs the line from a batch file in the work folder; the exit
# status is the line's exit code (its low 8 bits, as Wine hands it over).
run_line() {
  printf '@cd /d "%s"\r\n@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$(windows_path "$work")" "$2" \
    >"$work/$1.bat"
  wine_run cmd /c "$(windows_path "$work/$1.bat")" >"$work/$1.out" 2>&1
}
# manifest <file> <python expression on the document d>: a value of a manifest.
manifest() {
  "$PYTHON" -c 'import sys, yaml; d = yaml.safe_load(open(sys.argv[1], encoding="utf-8")); print(eval(sys.argv[2]))' \
    "$work/winget/MyCompany.MyProduct.$1" "$2"
}
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\My Product'
# entry <value name>: the value of the product's uninstall entry in the 32-bit view.
entry() {
  wine_run reg query "$key" /v "$1" /reg:32 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# Without the schemas (a checkout without the shared data beside it) everything else is still
# checked, and the test ends as skipped (77) instead of passing without the validation.
validated=1
[ -f "$SCHEMAS/manifest.installer.1.10.0.json" ] || {
  echo "the package manager's schemas are not in $SCHEMAS (set QLM_WINGET_SCHEMAS): not validated"
  validated=0
}

echo "== the starter with its manifest"
cp -rL "$ROOT/templates/starter" "$work/project"
cp "$BUILD/bin/DemoApp.exe" "$work/project/product/MyProduct.exe"
QLM="$ROOT" QLM_BUILD="$BUILD" "$work/project/build.sh" "$work/MyProductSetup.exe" \
  --winget "$work/winget" --winget-id MyCompany.MyProduct \
  --installer-url https://example.com/downloads/MyProductSetup.exe >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "build.sh failed"; }
[ "$validated" = 0 ] ||
  "$PYTHON" "$ROOT/tests/docs/validate_winget.py" "$SCHEMAS" "$work/winget/MyCompany.MyProduct.yaml" \
    "$work/winget/MyCompany.MyProduct.installer.yaml" \
    "$work/winget/MyCompany.MyProduct.locale.en-US.yaml" || fail "a manifest breaks the schema"
hash="$(sha256sum "$work/MyProductSetup.exe" | cut -c1-64)"
[ "$(manifest installer.yaml 'd["Installers"][0]["InstallerSha256"].lower()')" = "$hash" ] ||
  fail "the manifest's hash is not the installer's"
awk '/^### The starter.s installer manifest/ {found = 1} found && /^```yaml/ {inside = 1; next}
     inside && /^```/ {exit} inside' "$DOC" | grep -v InstallerSha256 >"$work/documented.yaml"
grep -v InstallerSha256 "$work/winget/MyCompany.MyProduct.installer.yaml" >"$work/written.yaml"
diff "$work/documented.yaml" "$work/written.yaml" ||
  fail "docs/deploying.md shows another installer manifest than qlmpack writes"

echo "== installed with the manifest's switches, into the folder and log the manager names"
folder='C:\deploy-test\Apps\My Product'
log='C:\deploy-test\winget.log'
switches="$(manifest installer.yaml 'd["InstallerSwitches"]["Silent"] + " " + d["InstallerSwitches"]["Log"] + " " + d["InstallerSwitches"]["InstallLocation"]')"
switches="${switches//<LOGPATH>/$log}"
switches="${switches//<INSTALLPATH>/$folder}"
mkdir -p "$drive_c/deploy-test"
run_line winget "MyProductSetup.exe $switches" || fail "winget-style install exit code $?"
[ -f "$drive_c/deploy-test/Apps/My Product/MyProduct.exe" ] || fail "not installed into $folder"
grep -q 'exit code 0' "$drive_c/deploy-test/winget.log" || fail "no log at $log"
for name in DisplayName Publisher DisplayVersion; do
  value="$(manifest installer.yaml "d['AppsAndFeaturesEntries'][0]['$name']")"
  [ "$(entry "$name")" = "$value" ] || fail "$name is '$(entry "$name")', not '$value'"
done
[ "$(manifest installer.yaml 'd["AppsAndFeaturesEntries"][0]["ProductCode"]')" = "My Product" ] ||
  fail "the product code is not the entry's key name"
[ "$(entry InstallLocation)" = "$folder" ] || fail "InstallLocation is $(entry InstallLocation)"
run_line quiet "$(entry QuietUninstallString)" || fail "quiet uninstall exit code $?"
if wine_run reg query "$key" /reg:32 >/dev/null 2>&1; then fail "the entry is still there"; fi
[ ! -e "$drive_c/deploy-test/Apps/My Product/MyProduct.exe" ] || fail "the product is still there"

echo "== the page's Intune and Configuration Manager lines"
install="$(grep -m1 '^    MyProductSetup.exe .*MyProduct-install.log' "$DOC" | sed 's/^    //')"
uninstall="$(grep -m1 '^    "%ProgramFiles(x86)%.*MyProduct-uninstall.log' "$DOC" | sed 's/^    //')"
[ -n "$install" ] && [ -n "$uninstall" ] || fail "no install and uninstall commands in the page"
run_line install "$install" || fail "install command exit code $?"
rule() { sed -n "s/^$1: //p" "$DOC" | head -n 1; }
detected="$(wine_run reg query "$(rule 'Key path')" /v "$(rule 'Value name')" /reg:32 2>/dev/null |
  tr -d '\r' | sed -n "s/^ *$(rule 'Value name') *REG_SZ *//p")"
[ "$detected" = "$(rule 'Value')" ] || fail "the detection rule finds '$detected'"
run_line logged 'type "%TEMP%\MyProduct-install.log"'
grep -q 'exit code 0' "$work/logged.out" || fail "the install command wrote no log"
run_line uninstall "$uninstall" || fail "uninstall command exit code $?"
if wine_run reg query "$(rule 'Key path')" /reg:32 >/dev/null 2>&1; then
  fail "the detection rule still finds the product"
fi

echo "== qlmdbgview prints the debug lines in UTF-8"
printf 'Lua_Logout("zh \xe4\xb8\xad\xe6\x96\x87, fr \xc3\xa9t\xc3\xa9")\n' >"$work/utf8.lua"
for case in 'zh_CN.UTF-8:zh 中文' 'en_US.UTF-8:fr été'; do
  # Wine takes the process's language, and so its ANSI code page, from these.
  env LANG="${case%%:*}" LC_ALL="${case%%:*}" "$ROOT/scripts/wine-run" "$BUILD" \
    "$BUILD/bin/qlmdbgview.exe" "$BUILD/bin/qlm_runscript.exe" "$(windows_path "$work/utf8.lua")" \
    >"$work/dbg.out" 2>/dev/null || true
  grep -qF "${case#*:}" "$work/dbg.out" || fail "not in UTF-8 under ${case%%:*}: $(cat "$work/dbg.out")"
done
if [ "$validated" = 0 ]; then
  echo "deploying: every command line of the page works; the manifest was NOT validated"
  exit 77
fi
echo "deploying: manifest valid and true to the installer, every command line of the page works"
