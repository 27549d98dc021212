#!/usr/bin/env bash
# The program as planners meet it under a real X server (Xvfb): its start-up messages, the
# names the window system shows in the title bars, the status bar when the window is
# resized, and where the keyboard goes after a modal window; then the focus tests of
# test_windowsystem on the same server. Everything runs without and with a window manager.
# Usage: windowsystem.sh <oee program> <test_windowsystem program>
# Exits 77 (skipped) only when Xvfb, xdotool or openbox is not installed.
set -uo pipefail
oee=$1
focus_test=$2
for tool in Xvfb xdotool openbox import python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "PASS: $*"; }

caption="Kalkulator OEE$(printf '%48s' '')Pracownia Efektywności 2024-2026"
box_title="Kalkulator OEE   Pracownia Efektywności 2024-2026"
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY

# Starts Xvfb on a free display number with the given extra arguments; sets $display.
start_x() {
  local n
  for ((try = 0; try < 30; try++)); do
    n=$((300 + RANDOM % 600))
    Xvfb ":$n" -screen 0 1280x900x24 -nolisten tcp "$@" >/dev/null 2>&1 &
    local pid=$!
    for ((i = 0; i < 50; i++)); do
      kill -0 "$pid" 2>/dev/null || break
      # Connected, and to this server: one already on that number would have ended it.
      if DISPLAY=":$n" xdotool getmouselocation >/dev/null 2>&1 && sleep 0.3 && kill -0 "$pid" 2>/dev/null; then
        pids+=("$pid")
        display=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
  done
  echo "could not start Xvfb"
  exit 1
}

# Runs the program with a short time limit; sets $status and $message (standard error).
try_start() {
  timeout 10 "$@" 2>"$work/err" >/dev/null
  status=$?
  message=$(grep -v '^QStandardPaths' "$work/err")
}

one_line() { [[ $(printf '%s\n' "$1" | wc -l) -eq 1 && -n $1 ]]; }

# Start-up messages.
try_start env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$oee"
if [[ $status -eq 2 ]] && one_line "$message" && [[ $message == *"no display available"* ]]; then
  pass "without DISPLAY and WAYLAND_DISPLAY: one line, status 2"
else
  fail "without a display: status $status, message [$message]"
fi

start_x
try_start env DISPLAY="$display" QT_QPA_PLATFORM=nosuchplatform "$oee"
if [[ $status -ne 0 && $status -ne 124 ]] && one_line "$message" && [[ $message == *nosuchplatform* ]] \
  && [[ $message != *"no display"* ]]; then
  pass "an unknown platform is reported in Qt's words: $message"
else
  fail "unknown platform: status $status, message [$message]"
fi

# Nothing listens on TCP port 6000 + 7 of the loopback (every server here runs -nolisten tcp).
try_start env DISPLAY=127.0.0.1:7 "$oee"
if [[ $status -ne 0 && $status -ne 124 ]] && one_line "$message" && [[ $message == *"could not connect to display"* ]]; then
  pass "an unreachable display is reported in Qt's words: $message"
else
  fail "unreachable display: status $status, message [$message]"
fi

# A display reachable through its abstract socket only (no file in /tmp/.X11-unix).
saved=$display
start_x -nolisten unix
abstract=$display
display=$saved
DISPLAY=$abstract "$oee" 2>"$work/abstract.err" &
app=$!
pids+=("$app")
if DISPLAY=$abstract timeout 60 xdotool search --sync --onlyvisible --pid "$app" >/dev/null 2>&1; then
  pass "a display behind an abstract socket only shows the window"
else
  fail "the window did not appear on a display with an abstract socket only: $(cat "$work/abstract.err")"
fi
kill "$app" 2>/dev/null

# The start-up report that the start-up probe reads (OEE_REPORT_SHOWN): each step once, in
# order, on clocks that only go forward, and then "shown".
DISPLAY=$display OEE_REPORT_SHOWN=1 "$oee" >"$work/report" 2>/dev/null &
app=$!
pids+=("$app")
for ((i = 0; i < 600; i++)); do
  grep -qx shown "$work/report" && break
  sleep 0.1
done
kill "$app" 2>/dev/null
if report_error=$(python3 - "$work/report" 2>&1 <<'PY'
import sys
lines = open(sys.argv[1]).read().split('\n')
steps = [line.split() for line in lines if line.startswith('step ')]
names = [step[1] for step in steps]
if names != ['main', 'application', 'window', 'show', 'paint', 'shown']:
    sys.exit(f'steps {names}')
for column, clock in ((2, 'monotonic clock'), (3, 'CPU time'), (4, 'process CPU time')):
    times = [int(step[column]) for step in steps]
    if times != sorted(times):
        sys.exit(f'the {clock} goes back: {times}')
if lines[len(steps)] != 'shown' or lines[:len(steps)] != [' '.join(step) for step in steps]:
    sys.exit('"shown" is not the line after the steps')
PY
); then
  pass "the start-up report lists each step in order, then \"shown\""
else
  fail "the start-up report: $report_error"
fi

# The colour of one pixel of a window, as rrggbb.
pixel() {
  import -display "$display" -window "$1" -depth 8 "ppm:$work/shot.ppm" 2>/dev/null
  python3 - "$work/shot.ppm" "$2" "$3" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    if data[pos:pos + 1] == b'#':
        pos = data.index(b'\n', pos)
        continue
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
width, height = int(fields[1]), int(fields[2])
x, y = int(sys.argv[2]), int(sys.argv[3])
if x < 0: x += width
if y < 0: y += height
i = pos + 3 * (y * width + x)
print('%02x%02x%02x' % tuple(data[i:i + 3]))
PY
}
is_dark() { [[ $((16#${1:0:2})) -lt 0x70 && $((16#${1:2:2})) -lt 0x70 && $((16#${1:4:2})) -lt 0x70 ]]; }

# The program's visible windows named exactly $1, one id a line.
windows_named() {
  local w
  for w in $(DISPLAY=$display xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
    [[ $(DISPLAY=$display xdotool getwindowname "$w") == "$1" ]] && echo "$w"
  done
}

# Waits up to 10 s for a window named exactly $1; prints its id.
window_named() {
  local ids
  for ((i = 0; i < 50; i++)); do
    ids=$(windows_named "$1")
    [[ -n $ids ]] && { echo "$ids" | head -n 1; return; }
    sleep 0.2
  done
}

check_window() {
  local wm=$1
  DISPLAY=$display "$oee" 2>"$work/oee.err" &
  app=$!
  pids+=("$app")
  local main
  main=$(DISPLAY=$display timeout 60 xdotool search --sync --onlyvisible --pid "$app" 2>/dev/null | head -n 1)
  [[ -n $main ]] || { fail "$wm: the main window did not appear"; return; }
  sleep 1
  local name
  name=$(DISPLAY=$display xdotool getwindowname "$main")
  [[ $name == "$caption" ]] && pass "$wm: the title bar shows the caption" || fail "$wm: main window named [$name]"

  # The time dialog from the first "..." button (client 415, 23, 30 x 24).
  DISPLAY=$display xdotool mousemove --window "$main" 430 35 click 1
  local dialog
  dialog=$(window_named KP_DLL_D_TIMEC1)
  if [[ -n $dialog ]]; then
    pass "$wm: the dialog's title bar shows KP_DLL_D_TIMEC1"
    DISPLAY=$display xdotool key Escape
    sleep 1
    [[ $(DISPLAY=$display xdotool getwindowfocus) == "$main" ]] && pass "$wm: the keyboard is back on the window after the dialog" \
      || fail "$wm: after the dialog the keyboard goes to $(DISPLAY=$display xdotool getwindowfocus), not $main"
  else
    fail "$wm: no window named exactly KP_DLL_D_TIMEC1: $(DISPLAY=$display xdotool search --pid "$app" --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  fi

  # A breakdown count typed as 0 (field at 872, 75): one error box, then the keyboard is back.
  DISPLAY=$display xdotool mousemove --window "$main" 900 87 click 1
  sleep 0.3
  DISPLAY=$display xdotool key ctrl+a BackSpace 0
  local box
  box=$(window_named "$box_title")
  if [[ -n $box ]]; then
    sleep 0.5
    local boxes
    boxes=$(windows_named "$box_title" | wc -l)
    [[ $boxes -eq 1 ]] && pass "$wm: one error box" || fail "$wm: $boxes error boxes"
    DISPLAY=$display xdotool key Return
    sleep 1
    [[ $(DISPLAY=$display xdotool getwindowfocus) == "$main" ]] && pass "$wm: the keyboard is back on the window after the error box" \
      || fail "$wm: after the error box the keyboard goes to $(DISPLAY=$display xdotool getwindowfocus), not $main"
    # Typing goes on in the field, so no further box appears.
    DISPLAY=$display xdotool key 5 Tab
    sleep 1
    boxes=$(windows_named "$box_title" | wc -l)
    [[ $boxes -eq 0 ]] && pass "$wm: no box after the count is corrected" || fail "$wm: another error box appeared"
  else
    fail "$wm: no error box named [$box_title]"
  fi

  # The status bar on the bottom edge across the whole width, the window grown and shrunk
  # (moved to the corner so that the whole window lies on the 1280 x 900 screen).
  for size in "1200 820" "990 700"; do
    set -- $size
    DISPLAY=$display xdotool windowmove "$main" 0 0 windowsize "$main" "$1" "$2"
    sleep 1
    local ok=true
    for x in 2 $(($1 / 2)) -3; do
      for y in -2 -10; do
        is_dark "$(pixel "$main" "$x" "$y")" || ok=false
      done
    done
    # Just above the bar lies the white window background.
    [[ $(pixel "$main" $(($1 / 2)) -21) == ffffff ]] || ok=false
    $ok && pass "$wm: status bar on the bottom edge at $1 x $2" || fail "$wm: status bar not on the bottom edge at $1 x $2"
  done
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
}

run_focus_test() {
  local wm=$1
  if DISPLAY=$display timeout 120 "$focus_test" >"$work/focus.log" 2>&1; then
    pass "$wm: test_windowsystem on the X server"
  else
    fail "$wm: test_windowsystem on the X server"
    grep -E 'FAIL|Loc|Actual|Expected' "$work/focus.log"
  fi
}

check_window "no window manager"
run_focus_test "no window manager"

DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=("$!")
sleep 1
check_window "openbox"
run_focus_test "openbox"

echo "$failures failure(s)"
[[ $failures -eq 0 ]]
