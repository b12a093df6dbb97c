#!/usr/bin/env bash
# The terminal player side by side in one run: bytes written and pictures
# shown per second, and CPU seconds of a whole run, for blocks (symbols) and
# sixels at 160 x 50 and 80 x 24 cells, on
#   pty    a pseudo-terminal that takes everything at once (script(1) drains it)
#   tmux   a tmux pane of that size (tmux's own CPU counted too)
#   xterm  xterm as a VT340 under Xvfb, which decodes the sixels (its CPU too)
# against the window host on SDL's "dummy" driver (the intro, nothing shown).
#   bench/terminal_timing.sh        (after `make build`; BUILD_DIR may be set; XVFB_DISPLAY for xterm)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${BUILD_DIR:-build}")
tool="$build_dir/relief-tool"
[ -x "$tool" ] || { echo "terminal_timing.sh: build first ($tool is missing)" >&2; exit 1; }
for program in script tmux /usr/bin/time; do
  command -v "$program" >/dev/null || { echo "terminal_timing.sh: needs $program" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'tmux -S "$out/tmux" kill-server 2>/dev/null || true; rm -rf "$out"' EXIT
samples=$(realpath assets)

# CPU seconds (user + system) of a process and its children, from /usr/bin/time's "%U %S".
cpu_of() { awk '{ printf "%.2f", $1 + $2 }' "$1"; }
# A process's own CPU seconds so far, from /proc.
proc_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }

# "<pictures/s> <shown>/<new> <bytes/s>" of a run from its timing log and the
# bytes it wrote: a new picture is a retrace whose frame differs from the one before.
rates() {
  awk -v bytes="$(stat -c %s "$2")" '
    $1 == "start" { start = $2 } $1 == "end" { end = $2 } $1 == "present" { shown++ }
    $1 == "retrace" { frame = $5 " " $6; if (frame != last) changed++; last = frame }
    END { seconds = (end - start) / 1e9
          printf "%6.1f %9s %10.0f", shown / seconds, shown "/" changed, bytes / seconds }' "$1"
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

for mode in symbols sixels; do
  for size in 160x50 80x24; do
    columns=${size%x*} rows=${size#*x}
    name="pty-$mode-$size"
    script -q -c "stty cols $columns rows $rows; $(player "$name" "$mode")" "$out/$name.ts" </dev/null >/dev/null
    report "$name"
  done
done

for mode in symbols sixels; do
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

SDL_VIDEODRIVER=dummy /usr/bin/time -f '%U %S' -o "$out/dummy.cpu" "$tool" play --dir "$samples" 2>/dev/null
printf '%-22s %6s %9s %10s %8s\n' "window, dummy driver" "-" "-" "-" "$(cpu_of "$out/dummy.cpu")"
