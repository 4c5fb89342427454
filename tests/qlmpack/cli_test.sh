#!/usr/bin/env bash
# qlmpack's command line, on the Linux build: --help lists every option it takes, --version,
# the exit codes (0 built, 1 input or build error, 2 usage) with one error line each, the
# warnings of the script checks and --strict, the --json summary, and the payload folder's
# names that the installer would refuse.
#   cli_test.sh <build folder> <source folder>
set -euo pipefail
BUILD="$(cd "$1" && pwd)" ROOT="$(cd "$2" && pwd)"
QLMPACK="$BUILD/host/qlmpack"
work="$(mktemp -d "$BUILD/cli-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# run <expected exit code> <arguments...>: runs qlmpack; its streams land in out.txt and err.txt.
run() {
  local expected="$1" status=0; shift
  "$QLMPACK" "$@" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq "$expected" ] ||
    fail "exit code $status, not $expected: qlmpack $* ($(cat "$work/err.txt"))"
}
# error_line <text>: standard error is one line "qlmpack: error: ..." that contains the text.
error_line() {
  [ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "not one error line: $(cat "$work/err.txt")"
  grep -q '^qlmpack: error: ' "$work/err.txt" || fail "no error prefix: $(cat "$work/err.txt")"
  grep -qF -- "$1" "$work/err.txt" || fail "'$1' not in: $(cat "$work/err.txt")"
}

cd "$work"
printf 'global_product_name = "CLI"\nglobal_from_config = 1\n' >config.lua
printf 'function QLMSE_OnInstall()\n  Lua_Logout(global_from_config)\nend\n' >install.lua
printf 'local x = 1\nx = = 2\n' >bad.lua
stub=(--stub "$BUILD/bin/QLMInstaller.exe")
base=("${stub[@]}" --config config.lua --install install.lua)

echo "== --help lists every option, one line each, and qlmpack takes each of them"
run 0 --help
options=$(sed -n 's/^  \(-[-A-Za-z]*\)\(, \(--[a-z-]*\)\)\{0,1\} .*/\1 \3/p' out.txt)
for option in --stub --config --install --uninstall --skin --payload --payload-dir --icon \
  --uninstaller --execution-level --sign -D --define --strict --json -o --help --version; do
  grep -qw -- "$option" <<<"$options" || fail "--help does not list $option"
done
for option in $options; do
  "$QLMPACK" "$option" >/dev/null 2>"$work/err.txt" || true
  ! grep -q 'unknown option' "$work/err.txt" || fail "--help lists $option, which qlmpack refuses"
done
grep -q '^Exit codes: 0 built, 1 input or build error, 2 usage error' out.txt ||
  fail "--help names no exit codes"

echo "== --version"
run 0 --version
grep -qE '^qlmpack [0-9]+\.[0-9]+ \(Lua 5\.2\.[0-9]+, LZMA SDK [0-9.]+\)$' out.txt ||
  fail "version line: $(cat out.txt)"

echo "== exit codes and error lines"
echo previous >Out.exe
while IFS='|' read -r code text args; do
  eval "set -- $args"
  run "$code" "$@"
  error_line "$text"
  [ "$(cat Out.exe)" = previous ] || fail "the output changed: $args"
done <<'CASES'
2|missing option --stub|
2|unknown option --bogus|--bogus
2|option --config needs a value|--config
2|a define is NAME=VALUE with a Lua name: 1X=2|-D 1X=2
2|a define is NAME=VALUE with a Lua name: end=2|--define end=2
2|--payload and --payload-dir exclude each other|"${base[@]}" --payload a.7z --payload-dir . -o Out.exe
2|unknown execution level admin|"${base[@]}" --execution-level admin -o Out.exe
1|cannot read missing.lua|"${stub[@]}" --config missing.lua --install install.lua -o Out.exe
1|bad.lua:2: unexpected symbol near '='|"${stub[@]}" --config config.lua --install bad.lua -o Out.exe
1|not a Windows program (PE): config.lua|--stub config.lua --config config.lua --install install.lua -o Out.exe
1|payload is not a 7z archive: config.lua|"${base[@]}" --payload config.lua -o Out.exe
1|not a folder: missing|"${base[@]}" --payload-dir missing -o Out.exe
2|--winget needs --winget-id|"${base[@]}" --winget wg --installer-url https://e.com/s.exe -o Out.exe
2|--winget needs --installer-url|"${base[@]}" --winget wg --winget-id Acme.Notes -o Out.exe
2|--installer-url belongs to --winget|"${base[@]}" --installer-url https://e.com/s.exe -o Out.exe
2|--winget-id Acme is no package identifier|"${base[@]}" --winget wg --winget-id Acme --installer-url https://e.com/s.exe -o Out.exe
2|--installer-url ftp://e.com/s.exe is no http:// or https:// address|"${base[@]}" --winget wg --winget-id Acme.Notes --installer-url ftp://e.com/s.exe -o Out.exe
2|--license "MI" must have 3 to 512 characters|"${base[@]}" --winget wg --winget-id Acme.Notes --installer-url https://e.com/s.exe --license MI -o Out.exe
CASES
run 0 "${base[@]}" -o Out.exe
[ ! -s err.txt ] && [ "$(head -c 2 Out.exe)" = MZ ] || fail "no clean build: $(cat err.txt)"

echo "== the script checks warn with file and line; --strict fails the build"
cat >checked.lua <<'LUA'
function QLMSE_OnInstal()
  Lua_RegAd("HKLM", "Software\\Demo", "Path", "REG_SZ", InstallPath)
end
local function helper() return undefined_name, string.len("x"), LicenceChk end
print(require, global_from_config, helper())
LUA
run 0 "${stub[@]}" --config config.lua --install checked.lua --skin "$ROOT/Res/Skin" -o Out.exe
cat >expected.txt <<'TEXT'
qlmpack: warning: checked.lua:1: 'QLMSE_OnInstal' is not a hook, so the installer never calls it (the hooks: QLMSE_BeforeInit, QLMSE_BeforeInstall, QLMSE_OnInstall, QLMSE_BeforeComplete, QLMSE_AfterComplete)
qlmpack: warning: checked.lua:2: unknown global 'Lua_RegAd'
qlmpack: warning: checked.lua:4: unknown global 'undefined_name'
qlmpack: warning: checked.lua: defines no QLMSE_OnInstall, so the installer installs nothing
TEXT
diff expected.txt err.txt || fail "warnings differ"
echo previous >Out.exe
run 1 "${stub[@]}" --config config.lua --install checked.lua --skin "$ROOT/Res/Skin" --strict -o Out.exe
grep -qx 'qlmpack: error: warnings fail the build (--strict); nothing was written' err.txt ||
  fail "no --strict error: $(cat err.txt)"
[ "$(cat Out.exe)" = previous ] || fail "--strict wrote the output"

echo "== --json"
mkdir -p folder/sub && printf 'one\n' >folder/one.txt && printf 'two two\n' >folder/sub/two.txt
(cd folder && 7zz a -bd -bso0 -t7z ../ready.7z . >/dev/null)
run 0 "${stub[@]}" --config config.lua --install checked.lua --skin "$ROOT/Res/Skin" \
  --payload ready.7z --json -o Json.exe
json() { grep -qxF -- "$1" out.txt || fail "not in the summary: $1 ($(cat out.txt))"; }
json '{'
json '  "output": "Json.exe",'
grep -q '^    {"type": "#24", "name": "#1", "size": [1-9][0-9]*},$' out.txt || fail "no manifest"
for chunk in GLOBAL_VAR.LUAC INSTSCRIPT.LUAC; do
  grep -q "^    {\"type\": \"LUA\", \"name\": \"$chunk\", \"size\": [1-9][0-9]*},\$" out.txt ||
    fail "no $chunk in the summary"
done
skin_size=$(sed -n 's/^    {"type": "PNG", "name": "#999", "size": \([0-9]*\)},$/\1/p' out.txt)
[ -n "$skin_size" ] || fail "no skin in the summary"
json "    {\"type\": \"_7Z\", \"name\": \"APP.7Z\", \"size\": $(stat -c %s ready.7z)}"
json "  \"payload\": {\"files\": 2, \"packed\": $(stat -c %s ready.7z), \"unpacked\": 12},"
json '    "checked.lua:2: unknown global '\''Lua_RegAd'\''",'
[ "$(tail -n 1 out.txt)" = '}' ] || fail "the summary does not end the output"

echo "== payload folder names that the installer would refuse fail the build"
while IFS=';' read -r name reason; do
  rm -rf unsafe && mkdir -p unsafe
  mkdir -p "unsafe/$(dirname "$name")" && printf 'x' >"unsafe/$name"
  run 1 "${base[@]}" --payload-dir unsafe -o Out.exe
  error_line "the payload cannot carry \"$name\" ($reason)"
done <<'NAMES'
drive:c.txt;colon: a drive or stream
CON;device name
sub/nul.txt;device name
Com1.log;device name
lpt9;device name
trailing.;ends with a dot or blank, which Windows drops
trailing ;ends with a dot or blank, which Windows drops
back\slash.txt;character '\' that Windows does not allow in names
what?.txt;character '?' that Windows does not allow in names
star*.txt;character '*' that Windows does not allow in names
pipe|.txt;character '|' that Windows does not allow in names
COM¹.txt;device name
sub/lpt³;device name
Com0.log;device name
CONIN$;device name
conout$.txt;device name
NAMES
long="$(printf 'n%.0s' {1..157}).txt"
rm -rf unsafe && mkdir unsafe && printf 'x' >"unsafe/$long"
run 1 "${base[@]}" --payload-dir unsafe -o Out.exe
error_line "the payload cannot carry \"$long\" (longer than 160 characters, too long for Windows programs (259) below an installation folder such as C:\\Program Files (x86)\\<product>)"
while IFS='|' read -r first second; do
  rm -rf unsafe && mkdir unsafe && printf 'a' >"unsafe/$first" && printf 'b' >"unsafe/$second"
  run 1 "${base[@]}" --payload-dir unsafe -o Out.exe
  error_line "names that differ only in case, one file on Windows: \"$first\" and \"$second\""
done <<'PAIRS'
README.TXT|ReadMe.txt
Ä.txt|ä.txt
ΣΟΦΙΑ.txt|σοφια.txt
PAIRS

echo "== payload, resource and method names that the installer would not find"
cat >names.lua <<'LUA'
local setup = require "qlmsetup"
function QLMSE_OnInstall()
  local record = setup.OpenRecord(InstallPath)
  record:Extract("AcmeNotes.7z")
  record:Extract("app.7z")
  record:ExtractResource("LUA", "UNINSTALL.LUAC", InstallPath .. "\\u.luac")
  record:ExtractResource("lua", "Global_var.luac", InstallPath .. "\\g.luac")
  Lua_UnCompress7z("Other.7z", InstallPath)
  Lua_UnCompress7z("C:\\Downloads\\Other.7z", InstallPath, true)
  Lua_ExtractResource("EXE", "UNINSTALL.EXE", InstallPath .. "\\Uninstall.exe")
  record:RegisterProdcut({ id = "Acme" })
  local object = { text = ("x"):upper() }
  function object:Greet() return self.text end
  Lua_Logout(object:Greet() .. record:InstalledSize())
  Lua_ExtractResource(global_ss_install and "LUA" or "EXE", "NONE", InstallPath .. "\\x")
end
LUA
run 0 "${stub[@]}" --config config.lua --install names.lua --payload ready.7z -o Out.exe
cat >expected.txt <<'TEXT'
qlmpack: warning: names.lua:4: the installer carries no payload 'AcmeNotes.7z' (its payload is "App.7z")
qlmpack: warning: names.lua:6: the installer carries no resource LUA/UNINSTALL.LUAC (LUA: GLOBAL_VAR.LUAC, INSTSCRIPT.LUAC)
qlmpack: warning: names.lua:8: the installer carries no payload 'Other.7z' (its payload is "App.7z")
qlmpack: warning: names.lua:10: the installer carries no resource EXE/UNINSTALL.EXE (nor any of that type)
qlmpack: warning: names.lua:11: unknown method 'RegisterProdcut' (no record of qlmsetup, script type or table of the scripts has it)
TEXT
diff expected.txt err.txt || fail "name warnings differ"
# The uninstaller carries the EXE resource; the uninstall script runs among other resources
# than the installer's, so only its method names are checked.
printf 'function QLMSE_OnInstall()\n  Lua_ExtractResource("LUA", "NONE", "x")\n  Lua_Logout(("x"):uper())\nend\n' >uninstall.lua
run 1 "${stub[@]}" --config config.lua --install names.lua --uninstall uninstall.lua --payload ready.7z \
  --uninstaller "$BUILD/bin/QLMUninstaller.exe" --strict -o Out.exe
grep -q "names.lua:10" err.txt && fail "the uninstaller's resource was not found: $(cat err.txt)"
grep -q "uninstall.lua:2" err.txt && fail "the uninstall script's resources were checked: $(cat err.txt)"
grep -qF "uninstall.lua:3: unknown method 'uper'" err.txt || fail "no method warning: $(cat err.txt)"
grep -qx 'qlmpack: error: warnings fail the build (--strict); nothing was written' err.txt ||
  fail "no --strict error: $(cat err.txt)"

echo "== the package manager's manifest takes the configuration's values, defines applied"
winget=(--winget wg --winget-id Acme.Notes --installer-url https://example.com/AcmeSetup.exe)
cat >product.lua <<'LUA'
global_product_id = "AcmeNotes"
global_product_name = "Acme Notes"
global_product_version = VERSION
global_publisher = "Acme " .. string.upper("corp")
global_install_path = Lua_ExpandEnv("%ProgramFiles%") .. "\\Acme Notes"
LUA
run 0 "${stub[@]}" --config product.lua --install install.lua -D VERSION=2.10.1 "${winget[@]}" -o Acme.exe
[ "$(ls wg)" = "$(printf 'Acme.Notes.installer.yaml\nAcme.Notes.locale.en-US.yaml\nAcme.Notes.yaml')" ] ||
  fail "manifest files: $(ls wg)"
for line in 'PackageVersion: "2.10.1"' 'ProductCode: "AcmeNotes"' '    DisplayName: "Acme Notes"' \
  '    Publisher: "Acme CORP"' "    InstallerSha256: \"$(sha256sum Acme.exe | cut -c1-64 | tr a-f A-F)\""; do
  grep -qxF -- "  - ${line#    }" wg/Acme.Notes.installer.yaml || grep -qxF -- "$line" wg/Acme.Notes.installer.yaml ||
    fail "not in the installer manifest: $line"
done
grep -qx 'ShortDescription: "Acme Notes 2.10.1"' wg/Acme.Notes.locale.en-US.yaml ||
  fail "no default description: $(cat wg/Acme.Notes.locale.en-US.yaml)"
while IFS='|' read -r text config; do
  printf '%s\n' "$config" >broken.lua
  run 1 "${stub[@]}" --config broken.lua --install install.lua "${winget[@]}" -o Out.exe
  error_line "$text"
done <<'CASES'
broken.lua: global_publisher is not set|global_product_id = "A" global_product_name = "AB" global_product_version = "1"
global_product_version is known only when the installer runs|global_product_id = "A" global_product_name = "AB" global_publisher = "AB" global_product_version = "1." .. Lua_GetOSVersion()
global_product_name is a boolean, not text|global_product_id = "A" global_product_name = true global_publisher = "AB" global_product_version = "1"
global_product_version "1/2" cannot be a package version|global_product_id = "A" global_product_name = "AB" global_publisher = "AB" global_product_version = "1/2"
the configuration does not run at build time: runs too long at build time|while true do end
the configuration does not run at build time: broken.lua:1: not here|error("not here")
CASES
