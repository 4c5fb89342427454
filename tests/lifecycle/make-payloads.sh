#!/usr/bin/env bash
# The payload folders of the lifecycle tests' starter versions, from the starter's product/:
#   make-payloads.sh <starter product folder> <output folder> <a program>
# 1.0 also ships Notes/OldNotes.txt, which 1.1 drops; 1.1 ships the program as Monitor.exe, a
# program of the product that the install script does not end; "big" is 1.1 with 400 files of
# random bytes, so that an extraction lasts long enough to be killed halfway.
set -euo pipefail
PRODUCT="$1" OUT="$2" PROGRAM="$3"
rm -rf "$OUT"
mkdir -p "$OUT/1.0" "$OUT/1.1" "$OUT/big"
cp -r "$PRODUCT/." "$OUT/1.0/"
cp -r "$PRODUCT/." "$OUT/1.1/"
cp -r "$PRODUCT/." "$OUT/big/"
cp "$PROGRAM" "$OUT/1.1/Monitor.exe"
mkdir -p "$OUT/1.0/Notes"
echo "Release notes of 1.0, which 1.1 no longer ships." >"$OUT/1.0/Notes/OldNotes.txt"
mkdir -p "$OUT/big/Data"
for i in $(seq -w 1 400); do
  head -c 65536 /dev/urandom >"$OUT/big/Data/part$i.bin"
done
# Fixed times, so that repeated builds pack the same archives.
find "$OUT" -exec touch -d @1700000000 {} +
