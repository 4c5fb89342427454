#!/usr/bin/env bash
# A payload folder with nested and empty folders, x86 programs, a read-only and a hidden file,
# an empty file, times across the years (with their fractions of a second), non-ASCII names
# and a file of two LZMA2 blocks: qlmpack and qlmpack.exe pack it into byte-identical
# installers, and the installer (silent road) extracts exactly those names, contents, times
# and attributes, as Windows programs see them.
#   folder_payload_test.sh <build folder> <source folder>
set -euo pipefail
BUILD="$(cd "$1" && pwd)" ROOT="$(cd "$2" && pwd)"
work="$(mktemp -d "$BUILD/folder-payload-test.XXXXXX")"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wine_run() { "$ROOT/scripts/wine-run" "$BUILD" "$@"; }
probe() { wine_run "$BUILD/tests/qlm_tree_probe.exe" "Z:$1" | tr -d '\r'; }
# The FILETIME (100 ns units since 1601) of a UTC time with seven decimals.
filetime() { echo $((($(date -u -d "$1" +%s) + 11644473600) * 10000000 + 10#$2)); }

src="$work/payload"
mkdir -p "$src/a/b/c" "$src/a/b/empty-inner" "$src/empty" "$src/bin" "$src/données" "$src/big"
printf 'deep\n' >"$src/a/b/c/deep.txt"
cp "$BUILD/bin/DemoApp.exe" "$src/bin/App.exe"
cp "$BUILD/bin/QLMUninstaller.exe" "$src/bin/Larger.exe"  # many windows of the x86 filter
printf 'read only\n' >"$src/read-only.txt"
printf 'hidden\n' >"$src/.hidden"
: >"$src/zero.txt"
printf 'résumé\n' >"$src/données/résumé.txt"
printf 'nihongo\n' >"$src/日本語.txt"
printf 'party\n' >"$src/emoji-🎉.txt"  # a name with a UTF-16 surrogate pair
head -c $((260 << 20)) /dev/zero >"$src/big/zeros.bin"  # two LZMA2 blocks
touch -d '1965-03-04 05:06:07.1234567 UTC' "$src/a/b/c/deep.txt"
touch -d '1999-12-31 23:59:59.9999999 UTC' "$src/zero.txt"
touch -d '2038-01-19 03:14:08 UTC' "$src/données/résumé.txt"
touch -d '2107-12-31 23:59:58.5 UTC' "$src/日本語.txt"
chmod 444 "$src/read-only.txt"

echo "== qlmpack and qlmpack.exe pack the folder into the same bytes"
scripts="$ROOT/tests/qlmpack/scripts"
"$BUILD/host/qlmpack" --stub "$BUILD/bin/QLMInstaller.exe" --config "$scripts/payload-config.lua" \
  --install "$scripts/payload-install.lua" --payload-dir "$src" -o "$work/Native.exe"
wine_run "$BUILD/bin/qlmpack.exe" --stub "Z:$BUILD/bin/QLMInstaller.exe" \
  --config "Z:$scripts/payload-config.lua" --install "Z:$scripts/payload-install.lua" \
  --payload-dir "Z:$src" -o "Z:$work/Windows.exe"
cmp "$work/Native.exe" "$work/Windows.exe" || fail "the two builders wrote different installers"

echo "== the installer extracts exactly the folder"
dest="$work/installed"
mkdir "$dest"
QLM_TEST_DEST="Z:$dest" QLM_TEST_MARK="Z:$work/mark" wine_run "$work/Native.exe" /InstallSlience true \
  >/dev/null 2>&1 || true
[ "$(cat "$work/mark" 2>/dev/null)" = true ] || fail "Lua_UnCompress7z did not succeed"
diff -r "$src" "$dest" || fail "names or contents differ"
probe "$src" >"$work/source.txt"
probe "$dest" >"$work/installed.txt"
diff "$work/source.txt" "$work/installed.txt" || fail "names, times or attributes differ"

echo "== the times and attributes are the files' own"
expect() { grep -qxF "$1" "$work/installed.txt" || fail "not installed: $1"; }
expect "file a/b/c/deep.txt attributes=0x20 modified=$(filetime '1965-03-04 05:06:07 UTC' 1234567) size=5"
expect "file zero.txt attributes=0x20 modified=$(filetime '1999-12-31 23:59:59 UTC' 9999999) size=0"
expect "file 日本語.txt attributes=0x20 modified=$(filetime '2107-12-31 23:59:58 UTC' 5000000) size=8"
expect "folder empty"
expect "folder a/b/empty-inner"
grep -q '^file read-only.txt attributes=0x21 ' "$work/installed.txt" || fail "read-only.txt is not read-only"
grep -q '^file .hidden attributes=0x22 ' "$work/installed.txt" || fail ".hidden is not hidden"
