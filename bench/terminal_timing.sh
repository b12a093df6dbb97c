#!/usr/bin/env bash
# The terminal player side by side in one run, at the sample's size (160 x 50
# cells of 10 x 20 pixels) on a terminal that takes everything at once and
# answers kitty's and the sixel queries (bench/terminal_pty): each mode's
# bytes, CPU seconds a second of the run, and the changed pictures it showed,
# beside mpv's terminal outputs (--vo=tct, --vo=sixel) playing our own MP4 and
# the chafa command playing our own frames; then in a tmux pane (tmux's CPU
# too), in xterm as a VT340 under Xvfb, which decodes the sixels, and in
# kitty under Xvfb (their CPU too); against the window host on SDL's "dummy"
# driver (the intro, nothing shown).
#   bench/terminal_timing.sh        (after `make bench`; BUILD_DIR may be set; XVFB_DISPLAY for xterm)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
tool="$build_dir/relief-tool"
pty="$build_dir/bench/terminal_pty"
[ -x "$tool" ] && [ -x "$pty" ] || { echo "terminal_timing.sh: build first (make bench: $tool, $pty)" >&2; exit 1; }
for program in script tmux /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "terminal_timing.sh: needs $program" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'tmux -S "$out/tmux" kill-server 2>/dev/null || true; rm -rf "$out"' EXIT
samples=$(realpath assets)
# Every terminal here says it shows 24-bit colour, as the sample's measurements had it.
export TERM=xterm-256color COLORTERM=truecolor

# CPU seconds (user + system) of a process and its children, from /usr/bin/time's "%U %S".
cpu_of() { awk '{ printf "%.2f", $1 + $2 }' "$1"; }
# A process's own CPU seconds so far, from /proc.
proc_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }

# "<changed shown>/<changed> <pictures/s>" of a run from its timing log: a
# changed picture is a retrace whose frame differs from the one before, and
# it was shown when its "present" line came.
shown_of() {
  awk '$1 == "start" { start = $2 } $1 == "end" { end = $2 }
       $1 == "retrace" { frame = $5 " " $6; if (frame != last) { changed++; new[$2] = 1 } last = frame }
       $1 == "present" && ($2 in new) { shown++ }
       END { printf "%s/%s", shown + 0, changed }' "$1"
}

# How many times a sequence starts in a saved stream.
count_of() { grep -aoF -- "$2" "$1" | wc -l; }

printf '%-26s %9s %9s %7s %7s %7s\n' "run (160 x 50 cells)" "pictures" "MB" "cpu s" "run s" "cpu/s"
# The pty's "<bytes> <cpu> <seconds>" with a run's name and pictures.
pty_report() {
  read -r bytes cpu seconds < "$out/$1.pty"
  awk -v name="$1" -v pictures="$2" -v bytes="$bytes" -v cpu="$cpu" -v seconds="$seconds" \
    'BEGIN { printf "%-26s %9s %9.1f %7.2f %7.2f %7.2f\n", name, pictures, bytes / 1e6, cpu, seconds, cpu / seconds }'
}

for mode in kitty iterm sixels symbols; do
  name="relief-tool $mode"
  "$pty" 160x50 10x20 kitty,sixels - -- env -u DISPLAY -u WAYLAND_DISPLAY "$tool" play --dir "$samples" \
    --terminal=$mode --timing-log "$out/$mode.log" --force > "$out/$name.pty" 2>/dev/null
  pty_report "$name" "$(shown_of "$out/$mode.log")"
done

# The same intro as our own recordings: an MP4 of its 412 retraces, and each retrace as a PNG.
"$tool" record --dir "$samples" --out "$out/intro.mp4" 2>/dev/null
mkdir "$out/frames"
"$tool" record --dir "$samples" --out "$out/frames/%04d.png" 2>/dev/null
if command -v mpv >/dev/null; then
  for vo in tct sixel; do
    name="mpv --vo=$vo"
    "$pty" 160x50 10x20 kitty,sixels "$out/mpv-$vo.stream" -- mpv --no-config --really-quiet --no-audio \
      --vo=$vo "$out/intro.mp4" > "$out/$name.pty" 2>/dev/null
    # A tct picture starts at its top row, a sixel one with its DCS.
    if [ $vo = tct ]; then marker=$'\e[0;'; else marker=$'\eP'; fi
    pty_report "$name" "$(count_of "$out/mpv-$vo.stream" "$marker")/412"
  done
else
  echo "(no mpv: apt-get install mpv)"
fi
if command -v chafa >/dev/null; then
  for format in symbols sixels; do
    name="chafa -f $format"
    # One frame a retrace, each file shown for a 70th of a second.
    "$pty" 160x50 10x20 kitty,sixels - -- chafa -f $format --size 160x50 -d 0.01427 "$out"/frames/*.png \
      > "$out/$name.pty" 2>/dev/null
    pty_report "$name" "412 files"
  done
else
  echo "(no chafa: apt-get install chafa)"
fi
echo

# "<pictures/s> <shown>/<new> <bytes/s>" of a run from its timing log and the
# bytes it wrote: a new picture is a retrace whose frame differs from the one before.
rates() {
  awk -v bytes="$(stat -c %s "$2")" -v shown="$(shown_of "$1")" '
    $1 == "start" { start = $2 } $1 == "end" { end = $2 }
    END { seconds = (end - start) / 1e9; split(shown, s, "/")
          printf "%6.1f %9s %10.0f", s[1] / seconds, shown, bytes / seconds }' "$1"
}

# The player's command line for `script -c`: its CPU to $out/NAME.cpu, its log to $out/NAME.log.
player() {
  local name=$1 mode=$2
  echo "env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f '%U %S' -o $out/$name.cpu $tool play --dir $samples --terminal=$mode --timing-log $out/$name.log --force"
}

printf '%-22s %6s %9s %10s %8s %s\n' "run" "pics/s" "shown/new" "bytes/s" "cpu s" "(terminal's cpu s)"
report() {
  printf '%-22s %s %8s %s\n' "$1" "$(rates "$out/$1.log" "$out/$1.ts")" "$(cpu_of "$out/$1.cpu")" "${2:-}"
}


# tmux passes no images on: symbols.
for mode in symbols; do
  for size in 160x50 80x24; do
    columns=${size%x*} rows=${size#*x}
    name="tmux-$mode-$size"
    tmux -S "$out/tmux" -f /dev/null new-session -d -x "$columns" -y "$rows" "sleep 60"
    server=$(tmux -S "$out/tmux" display-message -p '#{pid}')
    before=$(proc_cpu "$server")
    tmux -S "$out/tmux" new-window -d "script -q -c \"$(player "$name" "$mode")\" $out/$name.ts; touch $out/$name.done"
    until [ -e "$out/$name.done" ]; do sleep 0.1; done
    report "$name" "(tmux $(awk -v a="$before" -v b="$(proc_cpu "$server")" 'BEGIN { printf "%.2f", b - a }'))"
    tmux -S "$out/tmux" kill-server
    while kill -0 "$server" 2>/dev/null; do sleep 0.05; done
  done
done

if command -v xterm >/dev/null && command -v Xvfb >/dev/null; then
  for mode in sixels symbols; do
    for size in 160x50 80x24; do
      columns=${size%x*} rows=${size#*x}
      name="xterm-$mode-$size"
      # A display number of one's own is free again only once the last Xvfb on it is gone.
      while [ -n "${XVFB_DISPLAY:-}" ] && [ -e "/tmp/.X${XVFB_DISPLAY}-lock" ]; do sleep 0.1; done
      scripts/with-xvfb.sh /usr/bin/time -f '%U %S' -o "$out/$name.terminal" \
        xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
        -xrm 'XTerm*maxGraphicSize: 2000x2000' -fa Monospace -fs 8 -geometry "${columns}x${rows}+0+0" \
        -e sh -c "script -q -c \"$(player "$name" "$mode")\" $out/$name.ts" 2>/dev/null
      report "$name" "(xterm and script $(awk '{ printf "%.2f", $1 + $2 }' "$out/$name.terminal"))"
    done
  done
else
  echo "(no xterm or Xvfb: the xterm runs are left out)"
fi

# Debian's kitty draws on software OpenGL under Xvfb; 1600 x 1000 pixels.
if command -v kitty >/dev/null && command -v Xvfb >/dev/null; then
  export XDG_RUNTIME_DIR="$out/xdg"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  name="kitty-kitty-1600x1000"
  while [ -n "${XVFB_DISPLAY:-}" ] && [ -e "/tmp/.X${XVFB_DISPLAY}-lock" ]; do sleep 0.1; done
  scripts/with-xvfb.sh env -u WAYLAND_DISPLAY KITTY_DISABLE_WAYLAND=1 /usr/bin/time -f '%U %S' \
    -o "$out/$name.terminal" kitty --config NONE -o initial_window_width=1600 -o initial_window_height=1000 \
    -o remember_window_size=no sh -c "script -q -c \"$(player "$name" kitty)\" $out/$name.ts" 2>/dev/null
  report "$name" "(kitty and script $(awk '{ printf "%.2f", $1 + $2 }' "$out/$name.terminal"))"
else
  echo "(no kitty or Xvfb: the kitty run is left out)"
fi

SDL_VIDEODRIVER=dummy /usr/bin/time -f '%U %S' -o "$out/dummy.cpu" "$tool" play --dir "$samples" 2>/dev/null
printf '%-22s %6s %9s %10s %8s\n' "window, dummy driver" "-" "-" "-" "$(cpu_of "$out/dummy.cpu")"
