#!/usr/bin/env bash
# Links and special files in the folders that qlmpack packs (the Linux build; Wine shows Unix
# links to Windows programs as the files they lead to): a link that leads out of the payload
# or skin folder, or nowhere, and a FIFO fail the build with one line naming them; links that
# lead inside are left out with a warning, so that a file reached through several links (a
# diamond, or a chain of them that would multiply) is packed once, at its own place.
#   payload_links_test.sh <build folder> <source folder>
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
QLMPACK="$BUILD/host/qlmpack"
work="$(mktemp -d "$BUILD/payload-links-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
printf 'global_product_name = "Links"\n' >config.lua
printf 'function QLMSE_OnInstall() end\n' >install.lua
base=(--stub "$BUILD/bin/QLMInstaller.exe" --config config.lua --install install.lua)
# pack <expected exit code> <options...>: standard error lands in err.txt, the summary in out.txt.
pack() {
  local expected="$1" status=0; shift
  "$QLMPACK" "${base[@]}" "$@" --json -o Out.exe >out.txt 2>err.txt || status=$?
  [ "$status" -eq "$expected" ] || fail "exit code $status, not $expected: $* ($(cat err.txt))"
}
fresh() { rm -rf payload && mkdir -p payload/real/deep && printf 'mine\n' >payload/real/deep/file.txt; }
printf 'secret\n' >secret.txt
mkdir -p outside && printf 'theirs\n' >outside/other.txt

echo "== links out of the folder, links to nothing and FIFOs fail the build, named"
while IFS='|' read -r name target text; do
  fresh
  if [ "$target" = FIFO ]; then mkfifo "payload/$name"; else ln -s "$target" "payload/$name"; fi
  echo previous >Out.exe
  pack 1 --payload-dir payload
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "not one error line: $(cat err.txt)"
  grep -qxF "qlmpack: error: $text" err.txt || fail "not '$text': $(cat err.txt)"
  [ "$(cat Out.exe)" = previous ] || fail "the output changed for $name"
done <<CASES
real/leak.txt|../../secret.txt|the link payload/real/leak.txt leads out of the folder, to $work/secret.txt: nothing outside the folder is packed
real/deep/up|../../..|the link payload/real/deep/up leads out of the folder, to $work: nothing outside the folder is packed
other|$work/outside|the link payload/other leads out of the folder, to $work/outside: nothing outside the folder is packed
gone.txt|missing.txt|the link payload/gone.txt leads nowhere
real/pipe|FIFO|payload/real/pipe is a FIFO, which cannot be packed
CASES
fresh
mkdir skin && ln -s ../secret.txt skin/font.xml
pack 1 --skin skin
grep -qF "the link skin/font.xml leads out of the folder, to $work/secret.txt" err.txt ||
  fail "the skin's link: $(cat err.txt)"

echo "== links inside the folder are left out: each file is packed once, at its own place"
fresh
ln -s real payload/one
ln -s real/deep payload/two
ln -s deep/file.txt payload/real/alias.txt
# Twenty levels of two links each to the next: followed, they would reach the file 2^20 times.
for level in $(seq 1 20); do
  mkdir "payload/level$level"
  ln -s "../level$((level + 1))" "payload/level$level/a"
  ln -s "../level$((level + 1))" "payload/level$level/b"
done
mkdir payload/level21 && printf 'bottom\n' >payload/level21/bottom.txt
pack 0 --payload-dir payload
grep -qF '"payload": {"files": 2, ' out.txt || fail "not two files: $(cat out.txt)"
[ "$(grep -c '^qlmpack: warning: the payload leaves out the link ' err.txt)" -eq 43 ] ||
  fail "not a warning per link: $(cat err.txt)"
grep -qxF 'qlmpack: warning: the payload leaves out the link "real/alias.txt": what it leads to is packed at its own place (an installer makes no links)' err.txt ||
  fail "no warning naming real/alias.txt: $(cat err.txt)"
pack 1 --payload-dir payload --strict
grep -qx 'qlmpack: error: warnings fail the build (--strict); nothing was written' err.txt ||
  fail "--strict let the links pass: $(cat err.txt)"
echo "payload_links_test: passed"
