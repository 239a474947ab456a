#!/usr/bin/env bash
# The tagsmith program on a real X server (Xvfb): started on a sample list,
# it shows the Code List Tool window captioned with the list; the screenshot
# is kept as an artefact.
#   tagsmith_screenshot_test.sh TAGSMITH SAMPLE.clt SCREENSHOT.png
set -euo pipefail
program=$1
sample=$2
shot=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp
export LINVALE_MACHINE_HIVE=$tmp/machine.reg LINVALE_USER_HIVE=$tmp/user.reg
# A copy: the program may write beside the list.
cp "$sample" "$tmp/codes.clt"

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  "$1" "$2" >"$4/program.log" 2>&1 &
  pid=$!
  for _ in $(seq 50); do
    xwininfo -root -tree 2>/dev/null | grep -q "Code List Tool - \[codes\]" && break
    sleep 0.2
  done
  sleep 0.5
  import -window root "$3"
  xwininfo -root -tree > "$4/windows.txt"
  kill -0 "$pid"  # it is still running
  kill "$pid"
' _ "$program" "$tmp/codes.clt" "$shot" "$tmp"

grep -q '"Code List Tool - \[codes\]"' "$tmp/windows.txt" || {
  echo "screenshot: no window captioned with the list"; cat "$tmp/windows.txt"; cat "$tmp/program.log"; exit 1; }
colours=$(identify -format %k "$shot")
[ "$colours" -gt 16 ] || { echo "screenshot: $colours colours, nothing shown"; exit 1; }
echo "screenshot: $shot"
