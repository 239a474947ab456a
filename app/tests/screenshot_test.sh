#!/usr/bin/env bash
# The program on a real X server (Xvfb): started with a sample job, it shows
# its main window captioned with the job (the job's window is inside it, not
# a window of the X server); the screenshot is kept as an artefact.
#   screenshot_test.sh PROGRAM LINVALE-CLI SAMPLE.raw SCREENSHOT.png
set -euo pipefail
program=$1
cli=$2
sample=$3
shot=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp
export LINVALE_MACHINE_HIVE=$tmp/machine.reg LINVALE_USER_HIVE=$tmp/user.reg
# A machine that has run the setup once already.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[Software\\Quarn\\Linvale\\Setup]\r\n"Done"="True"\r\n' \
  > "$LINVALE_MACHINE_HIVE"
"$cli" import "$sample" --format raw --dist M -o "$tmp/topo.lvj" --no-calc

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  "$1" --no-splash "$2" >"$4/program.log" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -q "Linvale - topo.lvj" && break
    sleep 0.2
  done
  sleep 0.5
  import -window root "$3"
  xwininfo -root -tree > "$4/windows.txt"
  kill -0 "$pid"  # it is still running
  kill "$pid"
' _ "$program" "$tmp/topo.lvj" "$shot" "$tmp"

grep -q '"Linvale - topo.lvj"' "$tmp/windows.txt" || {
  echo "screenshot: no main window captioned with the job"; cat "$tmp/windows.txt"; exit 1; }
colours=$(identify -format %k "$shot")
[ "$colours" -gt 16 ] || { echo "screenshot: $colours colours, nothing shown"; exit 1; }
echo "screenshot: $shot"
