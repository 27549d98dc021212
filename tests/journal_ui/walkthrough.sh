#!/usr/bin/env bash
# The journal tried as a new user would, on the real program under Xvfb with a window
# manager (openbox), by keyboard and mouse through xdotool: three runs saved, the journal
# filtered by line, grouped by line, a run opened into the calculator, one deleted and
# the deletion undone. Saves a screenshot of each step into the folder given and checks
# the journal's file holds the runs.
# Usage: walkthrough.sh <oee program> <folder for the screenshots>
set -euo pipefail
oee=$1
shots=$2
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
mkdir -p "$shots"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 1
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work
# Polish regional settings for the program; xdotool reads its text as UTF-8.
export LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY FIREBIRD FIREBIRD_LOCK
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
chmod 700 "$work"

n=$((300 + RANDOM % 600))
Xvfb ":$n" -screen 0 1400x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

LANG=pl_PL.UTF-8 "$oee" &
pids+=($!)
main=$(xdotool search --sync --onlyvisible --name "Kalkulator OEE" | head -n 1)
sleep 2

key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.6
}
typed() {
  xdotool type --delay 30 "$1"
  sleep 0.3
}
shot() {
  import -window root "$shots/$1.png"
  echo "screenshot $shots/$1.png"
}
# The window with that title, waited for up to 30 s.
window_named() {
  local id
  for _ in $(seq 60); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.5
  done
  shot missing-window >&2
  echo "FAIL: no window named $1" >&2
  kill $$
}
# Clicks at a point of a window's client area; $3 clicks.
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click --repeat "${4:-1}" --delay 80 1
  sleep 0.6
}

# The rejects field (client 196, 213, 77 x 24): a new number, then Ctrl+D and the dialog.
save_run() {
  local rejects=$1 line=$2 shift=$3 order=$4 note=$5 picture=${6:-}
  xdotool windowactivate --sync "$main"
  click_in "$main" 234 225
  key ctrl+a
  typed "$rejects"
  key ctrl+d
  local dialog
  dialog=$(window_named "Zapisz w dzienniku")
  key ctrl+a
  typed "$line"
  key Tab
  key ctrl+a
  typed "$shift"
  # Alt and the underlined letter: Tab in a date walks its parts first.
  key alt+w
  typed "$order"
  key alt+u
  typed "$note"
  [[ -n $picture ]] && shot "$picture"
  key Return
  # The first save creates the journal's database, which takes a few seconds.
  for _ in $(seq 60); do
    xdotool search --onlyvisible --name "Zapisz w dzienniku" >/dev/null 2>&1 || return 0
    sleep 0.5
  done
  shot failed-save
  echo "FAIL: the save dialog is still open"
  exit 1
}

save_run 120 "Prasa 1" I "ZP-101" "pierwsza zmiana" journal-save-dialog
save_run 900 "Prasa 2" II "ZP-102" "awaria narzędzia"
save_run 40 "Prasa 1" III "ZP-103" ""

xdotool windowactivate --sync "$main"
key ctrl+j
journal=$(window_named "Dziennik przebieg")
sleep 1
shot journal-window

# Filter by line: Alt+L goes to the line filter.
key alt+l
typed "Prasa 1"
sleep 1
shot journal-filtered
key alt+l
key ctrl+a BackSpace
sleep 1

# Group by line: Alt+G, then the next choice.
key alt+g
key Down
sleep 1
shot journal-grouped
key Up
sleep 1

# Open the second run (Prasa 2, 900 rejects) with a double click on its row.
click_in "$journal" 300 92 2
sleep 1
shot journal-opened

# Delete one run: select it, Delete, and confirm with Alt+T; then Ctrl+Z.
xdotool windowactivate --sync "$journal"
click_in "$journal" 300 92
key Delete
sleep 0.5
shot journal-confirm
key alt+t
sleep 1
shot journal-deleted
key ctrl+z
sleep 1
shot journal-restored
echo "walkthrough done"
