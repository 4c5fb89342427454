#!/usr/bin/env bash
# The window installation of the packed test installer (the product's skin) by keyboard
# alone, with real key presses through the X server, while the test client qlm_accclient
# reads the window as a screen reader would from another process:
#   keyboard_road_test.sh <build dir> <screen DPI: 96 or 192>
# The client prints the window's tree and records the focus, state and value events; Tab and
# Shift+Tab walk the ring in visual order, Space toggles an option, Return presses the install
# button and, on the completion view, the start button. Screenshots of the focus go to
# <build>/a11y/: focus-<percent>.png (the install button), focus-browse-, focus-option- and
# focus-caption-<percent>.png, complete-focus-<percent>.png (the start button); the tree and
# the events lie beside them.
set -euo pipefail
BUILD="$1"
DPI="$2"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$ROOT/scripts/lib/windowdrive.sh"
export QLM_WINE_DPI="$DPI"
S=$((DPI / 96))
PERCENT=$((DPI * 100 / 96))
BIN="$BUILD/bin"
WORK="$(mktemp -d)"
OUT="$BUILD/a11y"
mkdir -p "$OUT"
PREFIX="$BUILD/wineprefix"
[ "$DPI" != 96 ] && PREFIX="$BUILD/wineprefix-dpi$DPI"
cleanup() {
  WINEPREFIX="$PREFIX" wineserver -k >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

client() {  # client <command> <arguments...>: runs qlm_accclient on the installer window
  local command="$1"; shift
  "$ROOT/scripts/wine-run" "$BUILD" "$BUILD/tests/qlm_accclient.exe" "$command" class:CDlgInstall \
    "$@" 2>/dev/null
}
# The recorded focus events, one name per line.
focus_names() { grep '^focus ' "$OUT/events-$PERCENT.txt" | grep -v '^focus client' |
                sed 's/^focus [a-z]* "\([^"]*\)".*/\1/'; }
last_focus() { focus_names | tail -n1; }
wait_focus() {  # wait_focus <name>: until the last focus event names it (10 s)
  local i
  for i in $(seq 1 50); do
    [ "$(last_focus)" = "$1" ] && return 0
    sleep 0.2
  done
  echo "the focus is on '$(last_focus)', not '$1'" >&2
  return 1
}
key() { xdotool key "$1"; }
shoot() {
  import -window root -crop "${WIN_W}x${WIN_H}+${WIN_X}+${WIN_Y}" +repage "$OUT/$1.png"
}

qlm_start_window_installer 0 "$ROOT/scripts/wine-run" "$BUILD" "$BIN/qlm_window_test_installer.exe"
# Xvfb has no window manager and the prefix's windows are unmanaged, so the X server sends key
# presses to the window under the pointer; a window manager would give the new window the
# keyboard focus, and so does the test, wherever the pointer is.
xdotool mousemove 0 0 windowfocus --sync "$WIN_ID"

client tree "$(qlm_winpath "$OUT/tree-$PERCENT.txt")"
echo "== the installer window as the client reads it ($PERCENT %)"
cat "$OUT/tree-$PERCENT.txt"
tree="$(cat "$OUT/tree-$PERCENT.txt")"
qlm_check "the client object is named by the window title" \
  grep -q '^client "QLM Window Test安装"' <<<"$tree"
qlm_check "the folder box is editable text named by its tooltip, the folder its value" \
  grep -q '^  text "安装位置" value=".*App" state=focusable' <<<"$tree"
qlm_check "the agreement is a checked check box" \
  grep -q '^  checkbutton "我已阅读并同意" action="Uncheck" state=checked|focusable' <<<"$tree"
qlm_check "the install button is a push button" \
  grep -q '^  pushbutton "立即安装" action="Press" state=focusable' <<<"$tree"
qlm_check "the caption buttons are named by their tooltips" \
  grep -q '^  pushbutton "关闭"' <<<"$tree"
qlm_check "the hidden auto-start option and the other views are not shown" \
  bash -c '! grep -q -e "开机自动启动" -e "立即体验" -e "安装进度" <<<"$1"' _ "$tree"
# The install button's place: 192,366 216x36 at 100 %, in screen pixels.
qlm_check "places are screen pixels at the window's scale" \
  grep -q "pushbutton \"立即安装\".* at=$((WIN_X + 192 * S)),$((WIN_Y + 366 * S)),$((216 * S)),$((36 * S))" \
  <<<"$tree"

rm -f "$WORK/stop" "$OUT/events-$PERCENT.txt"
client watch "$(qlm_winpath "$OUT/events-$PERCENT.txt")" "$(qlm_winpath "$WORK/stop")" 300 &
WATCH=$!
for i in $(seq 1 150); do
  grep -q '^ready' "$OUT/events-$PERCENT.txt" 2>/dev/null && break
  sleep 0.2
done

# The ring in visual order: folder, browse, agreement, licence link, shortcut option, install
# button, then the caption buttons; Shift+Tab goes back.
expected=(安装位置 浏览 我已阅读并同意 《用户许可协议》 创建桌面快捷方式 立即安装 最小化 关闭 安装位置)
for name in "${expected[@]}"; do
  key Tab
  qlm_check "Tab reaches $name" wait_focus "$name"
  case "$name" in
    浏览) sleep 0.5; shoot "focus-browse-$PERCENT" ;;
    我已阅读并同意) sleep 0.5; shoot "focus-option-$PERCENT" ;;
    关闭) sleep 0.5; shoot "focus-caption-$PERCENT" ;;
  esac
done
for name in 关闭 最小化 立即安装; do
  key shift+Tab
  qlm_check "Shift+Tab reaches $name" wait_focus "$name"
done
sleep 0.5
shoot "focus-$PERCENT"
key shift+Tab
wait_focus 创建桌面快捷方式
key space
qlm_check "Space clears the shortcut option" \
  bash -c 'for i in $(seq 1 50); do grep -q "^state checkbutton \"创建桌面快捷方式\" action=\"Check\"" "$1" && exit 0; sleep 0.2; done; exit 1' \
  _ "$OUT/events-$PERCENT.txt"
key space
key Tab
wait_focus 立即安装

key Return
qlm_check "Return on the install button installs, and the start button takes the focus" \
  bash -c 'for i in $(seq 1 300); do grep -q "^focus pushbutton \"立即体验\"" "$1" && exit 0; sleep 0.2; done; exit 1' \
  _ "$OUT/events-$PERCENT.txt"
qlm_check "the progress bar's value was heard moving" \
  grep -q '^value progressbar "安装进度" value="[1-9][0-9]*%"' "$OUT/events-$PERCENT.txt"
client focus "$(qlm_winpath "$WORK/focus.txt")"
qlm_check "the client finds the focus on the start button" \
  grep -q '^pushbutton "立即体验" action="Press" state=focused|focusable' "$WORK/focus.txt"
sleep 0.5
shoot "complete-focus-$PERCENT"
key Return
qlm_check "Return on the start button launches the product and ends the run" \
  qlm_wait_exit "$INSTALLER" 0 60
for i in $(seq 1 50); do
  [ -s "$WORK/launch.txt" ] && break
  sleep 0.2
done
qlm_check "the product was started" grep -q -- '--from-installer 1' "$WORK/launch.txt"
qlm_check "the hooks ran in order" test "$(cut -d' ' -f1 "$WORK/record.txt" | tr -d '\r' | tr '\n' ' ')" = \
  "BeforeInit BeforeInstall OnInstall BeforeComplete AfterComplete "

touch "$WORK/stop"
wait "$WATCH" || true
echo "== events recorded while tabbing ($PERCENT %)"
grep -v '^value \|^name ' "$OUT/events-$PERCENT.txt" || true
[ "$QLM_FAILURES" = 0 ]
