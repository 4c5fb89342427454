#!/usr/bin/env bash
# The demo skin's welcome view in English, as a screen reader reads it from another process:
#   english_view_test.sh <build dir> <screen DPI: 96 or 192>
# The window test installer (the demo's skin) runs with /LANG=en-US; the tree that the test
# client qlm_accclient reads from its window holds no Chinese character and names the window
# and its controls in English. A screenshot goes to <build>/a11y/english-welcome-<percent>.png.
set -euo pipefail
BUILD="$1"
DPI="$2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/windowdrive.sh"
qlm_window_test_session "$BUILD" "$DPI"
PERCENT=$((DPI * 100 / 96))
OUT="$BUILD/a11y"
mkdir -p "$OUT"

qlm_start_window_installer 0 "$ROOT/scripts/wine-run" "$BUILD" \
  "$BIN/qlm_window_test_installer.exe" /LANG=en-US
sleep 0.5
import -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" +repage \
  "$OUT/english-welcome-$PERCENT.png"
"$ROOT/scripts/wine-run" "$BUILD" "$BUILD/tests/qlm_accclient.exe" tree class:CDlgInstall \
  "$(qlm_winpath "$OUT/english-tree-$PERCENT.txt")" 2>/dev/null
echo "== the English welcome view as the client reads it ($PERCENT %)"
cat "$OUT/english-tree-$PERCENT.txt"
tree="$(cat "$OUT/english-tree-$PERCENT.txt")"
# CJK punctuation and ideographs, full-width forms.
qlm_check "no Chinese text is left" \
  bash -c '! LC_ALL=C.UTF-8 grep -P "[\x{3000}-\x{9FFF}\x{FF00}-\x{FFEF}]" <<<"$1"' _ "$tree"
qlm_check "the window is named by its English title" \
  grep -q '^client "QLM Window Test Setup"' <<<"$tree"
qlm_check "the skin's texts are English" \
  grep -q '^  statictext "QLM Demo Setup"' <<<"$tree"
qlm_check "the folder box is named in English" grep -q '^  text "Installation folder"' <<<"$tree"
qlm_check "the agreement check box is named in English" \
  grep -q '^  checkbutton "I accept the"' <<<"$tree"
qlm_check "the install button is named in English" grep -q '^  pushbutton "Install now"' <<<"$tree"
qlm_check "the caption buttons are named in English" \
  bash -c 'grep -q "^  pushbutton \"Minimize\"" <<<"$1" && grep -q "^  pushbutton \"Close\"" <<<"$1"' \
  _ "$tree"
[ "$QLM_FAILURES" = 0 ]
