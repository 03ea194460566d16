#!/usr/bin/env bash
# The frameless main window under a real window manager (openbox on Xvfb),
# with real pointer events from xdotool: dragging an edge resizes it and
# moves only that edge, however often it is done; dragging inside moves it.
#
#   EdgeResizeTest.sh ZEZAVO_BINARY
set -euo pipefail
for tool in xvfb-run openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "EdgeResizeTest: $tool is missing (scripts/install-deps)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy keeps its settings file beside itself, out of the user's reach.
cp "$1" "$work/zezavo"
printf '[Program]\nSweep Size=65536\n[Setup]\nASIO Driver=0\n' >"$work/RUR.INI"

cat >"$work/drive" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
cd "$1"
fail() { echo "EdgeResizeTest: $*" >&2; exit 1; }
openbox >openbox.log 2>&1 &
manager=$!
# The window manager first, so that it manages the window from its start.
for _ in $(seq 40); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.25
done
./zezavo >zezavo.log 2>&1 &
program=$!
trap 'kill "$program" "$manager" 2>/dev/null || true' EXIT
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zezavo$' | head -n 1) ||
  fail "the main window did not appear: $(cat zezavo.log openbox.log)"
# X, Y, WIDTH, HEIGHT of the window once it has held still for a moment.
settle() {
  local last="" now
  for _ in $(seq 40); do
    now=$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ')
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.25
  done
  eval "$now"
}
# Presses at $1,$2 and releases $3 pixels to the right, in steps as a hand
# would, then moves the pointer away.
drag() {
  xdotool mousemove "$1" "$2"; sleep 0.3
  xdotool mousedown 1; sleep 0.3
  for step in 1 2 3 4; do
    xdotool mousemove $(($1 + $3 * step / 4)) "$2"; sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1; sleep 0.3
  xdotool mousemove 5 1000; sleep 0.3
  xdotool mousemove 6 1001
}
expect() { # what, x, width
  settle
  [ "$X" = "$2" ] && [ "$WIDTH" = "$3" ] ||
    fail "$1: the window is at x $X, $WIDTH wide, not at x $2, $3 wide"
}

xdotool windowmove "$main" 400 300
settle
x0=$X w0=$WIDTH
[ "$x0" = 400 ] || fail "the window did not move to x 400 (it is at $X)"
for round in 1 2 3; do
  settle
  drag $((X + WIDTH - 2)) $((Y + HEIGHT / 2)) 50
  expect "right edge +50, round $round" $((x0)) $((w0 + 50))
  w0=$((w0 + 50))
  drag $((X + 1)) $((Y + HEIGHT / 2)) -100
  expect "left edge -100, round $round" $((x0 - 100)) $((w0 + 100))
  x0=$((x0 - 100)) w0=$((w0 + 100))
  # Back to the right, so that the window stays on the screen.
  xdotool windowmove "$main" 400 300
  settle
  x0=$X
done
# Inside, away from the edges, a drag moves the window by as much.
settle
drag $((X + WIDTH / 2)) $((Y + 12)) 60
expect "drag inside +60" $((x0 + 60)) "$w0"
echo "EdgeResizeTest: edges resize in place, three rounds; a drag inside moves the window"
DRIVE
chmod +x "$work/drive"

HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$work/drive" "$work"
