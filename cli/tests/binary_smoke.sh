#!/usr/bin/env bash
# Runs the installed-style linvale-cli binary on the bundled sample: import,
# dump and a few failures, checking exit codes, output line counts and that
# failures print nothing on standard output.
# usage: binary_smoke.sh LINVALE_CLI SAMPLE_RAW
set -euo pipefail

cli=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "binary_smoke: $*" >&2
  exit 1
}

# The job's records: the title comment and every line after the 12 settings
# lines. The job file holds the same 12 header lines and one line per record
# but the title, which is the header's first line.
lines=$(wc -l <"$sample")
records=$((lines - 12 + 1))

out=$("$cli" import "$sample" --format raw -o "$work/topo.lvj" --dist M) ||
  fail "import exited with $?"
[ -z "$out" ] || fail "import printed: $out"
[ "$(wc -l <"$work/topo.lvj")" -eq "$lines" ] || fail "job file has the wrong line count"
[ "$(grep -c $'\r$' "$work/topo.lvj")" -eq "$lines" ] || fail "job file lines lack CR LF"

"$cli" dump "$work/topo.lvj" --settings >"$work/dump.jsonl" || fail "dump exited with $?"
[ "$(wc -l <"$work/dump.jsonl")" -eq $((1 + records)) ] || fail "dump printed $(wc -l <"$work/dump.jsonl") lines"
head -n 1 "$work/dump.jsonl" | grep -q '^{"settings": {"dist_unit": "M", ' || fail "no settings line"
[ "$(grep -c '^{"SC": ' "$work/dump.jsonl")" -eq "$records" ] || fail "dump lines are not records"

# expect_failure STATUS ARGS...: the exit status, one error line, empty stdout.
expect_failure() {
  local want=$1 status=0
  shift
  "$cli" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] || fail "'$*' exited with $status, not $want"
  [ ! -s "$work/out" ] || fail "'$*' printed to standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^linvale-cli: error: ' "$work/err" ||
    fail "'$*' error output: $(cat "$work/err")"
}
expect_failure 1 dump "$work/missing.lvj"
grep -q '(code -18)$' "$work/err" || fail "missing file: $(cat "$work/err")"
expect_failure 2 dump "$work/topo.lvj" --bogus
expect_failure 2 import "$sample" --format raw

echo "binary_smoke: ok ($records records)"
