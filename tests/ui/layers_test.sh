#!/usr/bin/env bash
# The toolkit's layers include only their own and lower layers' headers:
#   core/ and svg/ < manager/ < control/ < window/
# A header is found by its bare name on the include path, so a misplaced include compiles;
# this check fails instead, naming the file and the header.
set -euo pipefail
UI="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && pwd)"
rank() { case "$1" in core|svg) echo 0 ;; manager) echo 1 ;; control) echo 2 ;; window) echo 3 ;; esac; }
declare -A home
for layer in core svg manager control window; do
  for file in "$UI/$layer"/*; do home["$(basename "$file")"]="$layer"; done
done
failures=0
for layer in core svg manager control window; do
  for file in "$UI/$layer"/*; do
    while read -r header; do
      owner="${home[$header]:-}"
      if [ -n "$owner" ] && [ "$(rank "$owner")" -gt "$(rank "$layer")" ]; then
        echo "ui/$layer/$(basename "$file") includes $header of the higher layer $owner/"
        failures=$((failures + 1))
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
[ "$failures" = 0 ]
