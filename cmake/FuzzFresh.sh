#!/bin/sh
# Runs one fuzz target on fresh input for a few seconds, starting from its
# committed corpus. New units go to a scratch folder (libFuzzer writes them
# to the first corpus folder it is given), so the committed corpus never
# changes under CI; a crashing input lands in the artifacts folder, to be
# added to the corpus together with the fix.
#   FuzzFresh.sh <target binary> <committed corpus> <work folder>
# VORTAN_FUZZ_SECONDS sets the seconds of fresh input (default 5; 0 skips).
# VORTAN_FUZZ_SEED is the mutation seed (default 1; 0 lets libFuzzer pick).
# A fixed seed makes a run reproducible: a shorter run tries a prefix of the
# inputs a longer run of the same build tries, so a run that passed for
# longer on one machine passes in CI too; set 0 to explore new ground.
target=$1
corpus=$2
work=$3
seconds=${VORTAN_FUZZ_SECONDS:-5}
seed=${VORTAN_FUZZ_SEED:-1}
case $seed in
  '' | *[!0-9]*)
    echo "VORTAN_FUZZ_SEED must be a whole number, not '$seed'" >&2
    exit 2
    ;;
esac
case $seconds in
  '' | *[!0-9]*)
    echo "VORTAN_FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2
    exit 2
    ;;
esac
if [ "$seconds" -eq 0 ]; then
  echo "VORTAN_FUZZ_SECONDS=0: no fresh input"
  exit 77
fi
rm -rf "$work/new"
mkdir -p "$work/new" "$work/artifacts" || exit 2
# One input may take at most 10 s: anything slower is a fault of its own.
"$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/new" "$corpus"
status=$?
if [ $status -ne 0 ]; then
  echo "fresh input found a fault in $(basename "$target") (status $status); the input is in $work/artifacts/:" >&2
  ls -l "$work/artifacts" >&2
  # libFuzzer's own fault status is 77, which CTest would read as a skip.
  exit 1
fi
exit 0
