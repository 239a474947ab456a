#!/usr/bin/env bash
# The installed way round: linvale-setup registers the plug-in in the
# machine hive, linvale-cli exports a job through it, and after the
# unregistration the export finds no plug-in.
#   register_and_export.sh LINVALE-SETUP LINVALE-CLI PLUGIN SAMPLE.raw
set -euo pipefail
setup=$1 cli=$2 plugin=$3 sample=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LINVALE_MACHINE_HIVE=$work/machine.reg LINVALE_USER_HIVE=$work/user.reg TMPDIR=$work
fail() { echo "FAIL: $*" >&2; exit 1; }

sed 's/Coord Order: NEZ/Coord Order: ENZ/' "$sample" > "$work/road.lvj"
"$setup" regsvr "$plugin" || fail "regsvr"
grep -qi '^"Gridferry.clsGridferry"=' "$work/machine.reg" || fail "no registration in the machine hive"

"$cli" export "$work/road.lvj" --format moss -o "$work/road.mos" >/dev/null || fail "export"
printf 'delete,road\r\ncreate,road\r\nsurvey,road\r\n' | cmp -n 39 - "$work/road.mos" || fail "model lines"
tail -c 11 "$work/road.mos" | od -c | grep -q '9   9   9  \\r  \\n   f   i   n   i  \\r  \\n' || fail "end lines"
grep -q $'^200,1,2,VASD,' "$work/road.mos" || fail "station line"
ls "$work" | grep -q '^lvmoss-' && fail "temporary job file left"

# The job as it came: NEZ is warned, the file is kept, exit 1 with -31.
cp "$sample" "$work/nez.lvj"
set +e
err=$("$cli" export "$work/nez.lvj" --format moss -o "$work/nez.mos" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || fail "exit $status for the NEZ job"
[ "$err" = "linvale-cli: error: Warning. Invalid settings. See output MOSS file for detail. (code -31)" ] ||
  fail "message: $err"
grep -q 'WARNING\*\* Coord Order 0 Not Supported' "$work/nez.mos" || fail "warning line"

"$setup" regsvr --unregister "$plugin" || fail "unregister"
set +e
err=$("$cli" export "$work/road.lvj" --format moss -o "$work/again.mos" 2>&1 >/dev/null)
set -e
[ "$err" = "linvale-cli: error: CLSIDFromProgID Failed" ] || fail "after unregistering: $err"
[ ! -e "$work/again.mos" ] || fail "a file without a plug-in"
echo "registered, exported and unregistered"
