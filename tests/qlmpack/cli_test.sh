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
