# Helpers for a private X session, to be sourced by bash scripts:
#   dw_session_start [WIDTHxHEIGHT]   Xvfb on a free display; exports DISPLAY, DW_SESSION_DIR
#   dw_compositor_start [xcompmgr|picom]
#   dw_background_start [R,G,B]       a window of that colour (white) over the whole screen
#   dw_picture_start [WIDTHxHEIGHT]   a picture over the screen of that size (1280x800): half
#                                     white, half dark, with a word on each half
#   dw_start_with_input LOG CMD...    CMD in the background, its input a pipe held open until the
#                                     session ends; its pid in DW_STARTED
#   dw_wakeups PID                    context switches of all the process's threads so far
#   dw_screenshot FILE                what the screen shows, blended (import -window root)
#   dw_pixel FILE X Y                 prints "R,G,B" of a pixel of a screenshot
#   dw_session_stop                   ends everything these helpers started (also on exit)
# The background window and the waits for the compositing manager need the desktop-test helper
# of a build tree: $DW_DESKTOP_HELPER, or build/tests/desktop/dw-desktop-helper.

DW_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DW_DESKTOP_HELPER="${DW_DESKTOP_HELPER:-$DW_REPO/${BUILD:-build}/tests/desktop/dw-desktop-helper}"
DW_SESSION_PIDS=()

dw_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is missing: run scripts/install-deps" >&2
      return 1
    fi
  done
}

dw_session_start() {
  local size="${1:-1280x800}"
  dw_require Xvfb || return 1
  DW_SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/dw-session-XXXXXX")"
  mkdir -m 700 "$DW_SESSION_DIR/runtime"
  export DW_SESSION_DIR XDG_RUNTIME_DIR="$DW_SESSION_DIR/runtime"
  # Keep the program off the machine's own buses and the user's own settings file.
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$DW_SESSION_DIR/no-system-bus"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$DW_SESSION_DIR/no-session-bus"
  export XDG_CONFIG_HOME="$DW_SESSION_DIR/config"
  mkdir -p "$XDG_CONFIG_HOME"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  trap dw_session_stop EXIT

  # -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
  # -noreset: without it the server resets whenever its last client leaves.
  local fifo="$DW_SESSION_DIR/display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$fifo" >"$DW_SESSION_DIR/xvfb.log" 2>&1 &
  DW_SESSION_PIDS+=($!)
  local number
  if ! read -r -t 10 number <"$fifo" || [ -z "$number" ]; then
    echo "Xvfb did not start; see $DW_SESSION_DIR/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

dw_compositor_start() {
  local which="${1:-xcompmgr}"
  dw_require "$which" || return 1
  case "$which" in
    picom) picom --backend xrender --config /dev/null >"$DW_SESSION_DIR/picom.log" 2>&1 & ;;
    *) "$which" >"$DW_SESSION_DIR/$which.log" 2>&1 & ;;
  esac
  DW_SESSION_PIDS+=($!)
  if [ -x "$DW_DESKTOP_HELPER" ] && ! "$DW_DESKTOP_HELPER" has-compositor 10; then
    echo "$which did not start; see $DW_SESSION_DIR/$which.log" >&2
    return 1
  fi
}

dw_background_start() {
  if [ ! -x "$DW_DESKTOP_HELPER" ]; then
    echo "No background window: build the desktop tests first ($DW_DESKTOP_HELPER)" >&2
    return 1
  fi
  local log="$DW_SESSION_DIR/background.log"
  "$DW_DESKTOP_HELPER" background "${1:-255,255,255}" >"$log" 2>&1 &
  DW_SESSION_PIDS+=($!)
  local deadline=$((SECONDS + 10))
  until grep -q mapped "$log" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "The background window did not appear" >&2
      return 1
    fi
    sleep 0.02
  done
}

dw_picture_start() {
  dw_require convert display || return 1
  local size="${1:-1280x800}" picture="$DW_SESSION_DIR/picture.png"
  local width="${size%x*}" height="${size#*x}"
  convert -size "$size" xc:white -fill '#202020' -draw "rectangle $((width / 2)),0 $width,$height" \
    -font DejaVu-Sans -pointsize $((height / 12)) \
    -fill black -annotate +$((width / 16))+$((height / 2)) 'Dusk' \
    -fill white -annotate +$((width / 2 + width / 16))+$((height / 2)) 'Warden' "$picture"
  # Without a window manager the backdrop window covers the screen as it is.
  display -backdrop -background '#202020' -borderwidth 0 "$picture" >"$DW_SESSION_DIR/display.log" 2>&1 &
  DW_SESSION_PIDS+=($!)
  # Shown once the dark half is on screen; windows mapped before it would end up beneath it.
  if [ -x "$DW_DESKTOP_HELPER" ]; then
    "$DW_DESKTOP_HELPER" wait-pixel $((width * 3 / 4)) $((height / 4)) 32,32,32 2 0 >/dev/null ||
      { echo "The picture did not appear; see $DW_SESSION_DIR/display.log" >&2; return 1; }
  else
    sleep 1
  fi
}

dw_start_with_input() {
  local log="$1"
  shift
  local fifo="$DW_SESSION_DIR/input-$RANDOM$RANDOM"
  mkfifo "$fifo"
  "$@" <"$fifo" >"$log" 2>&1 &
  DW_STARTED=$!
  DW_SESSION_PIDS+=($DW_STARTED)
  # Opening for writing waits for the reader; the pipe stays open with this shell.
  exec {DW_INPUT}>"$fifo"
  rm -f "$fifo"
}

# The median of the numbers on standard input, one a line ("-" for none).
dw_median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
dw_now_ns() { date +%s%N; }
# The resident memory of the process, in kB.
dw_rss_kb() { awk '$1 == "VmRSS:" { print $2 }' "/proc/$1/status"; }

dw_wakeups() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'
}

dw_screenshot() {
  dw_require import || return 1
  import -window root "$1"
}

dw_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

dw_session_stop() {
  local pid
  for ((i = ${#DW_SESSION_PIDS[@]} - 1; i >= 0; i--)); do
    pid="${DW_SESSION_PIDS[i]}"
    { kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; } || true
  done
  DW_SESSION_PIDS=()
  if [ -n "${DW_SESSION_DIR:-}" ] && [ -z "${DW_KEEP_SESSION:-}" ]; then
    rm -rf "$DW_SESSION_DIR"
  fi
}
