#!/usr/bin/env bash
# Runs every fuzz harness for a while on its corpus.
#   fuzz/run.sh <build-dir> [seconds per harness, default 60]
# New inputs go to a scratch folder, so the corpus in the repository stays as
# it is; a finding leaves its input (crash-*, timeout-*, oom-*) in the
# current folder and makes the script fail.
set -euo pipefail
build=${1:?usage: fuzz/run.sh <build-dir> [seconds]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The zone-file harnesses write every input as a zone file under TMPDIR: on a
# memory file system they run far more inputs in their time (some 20,000 a
# second against a few hundred on a disk).
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  files=$(mktemp -d -p /dev/shm)
  trap 'rm -rf "$scratch" "$files"' EXIT
  export TMPDIR=$files
fi

for exe in "$build"/bin/fuzz_*; do
  name=$(basename "$exe")
  harness=${name#fuzz_}
  mkdir -p "$scratch/$harness"
  seeds=()
  [ -d "$here/corpus/$harness" ] && seeds+=("$here/corpus/$harness")
  extra=()
  [ -f "$here/$harness.dict" ] && extra+=("-dict=$here/$harness.dict")
  # A harness's own flags, one a line (such as a -max_len above the default).
  if [ -f "$here/$harness.options" ]; then
    while read -r flag; do extra+=("$flag"); done < "$here/$harness.options"
  fi
  echo "== $name for ${seconds}s"
  # -close_fd_mask=3 silences the tool's own messages; libFuzzer and the
  # sanitizers still report through a copy of standard error. The malloc
  # limit turns any allocation that a file's claims could inflate into a
  # finding.
  "$exe" -artifact_prefix="$PWD/" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=256 -close_fd_mask=3 -print_final_stats=1 "${extra[@]}" "$scratch/$harness" "${seeds[@]}"
done
