#!/usr/bin/env bash
# Assembles the demo product's files in a folder, from which qlmpack makes the payload:
#   make-payload.sh <folder> <DemoApp.exe> <helper.exe> <resource/demo>
#                   <modification time, seconds since 1970>
# Equal inputs give equal folders, and so equal payloads: every file and folder gets the
# given time and fixed modes.
set -euo pipefail
stage="$1" app="$2" helper="$3" files="$4" epoch="$5"
rm -rf "$stage"
mkdir -p "$stage/Tools/Diagnostics" "$stage/Data/Cache"
cp -r "$files"/. "$stage/"
cp "$app" "$stage/DemoApp.exe"
cp "$helper" "$stage/Tools/Diagnostics/helper.exe"
find "$stage" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
chmod 755 "$stage/DemoApp.exe" "$stage/Tools/Diagnostics/helper.exe"
find "$stage" -exec touch -h -d "@$epoch" {} +
