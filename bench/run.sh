#!/usr/bin/env bash
# Builds vorn in release mode, writes the full synthetic catalogue when it is
# missing, writes the fixed workloads, runs each several times and prints a
# table of medians (see docs/performance.md).
#
# usage: bench/run.sh [BUILD_DIR]
#   BUILD_DIR              release build folder (default: build-bench)
#   RUNS=N                 timed runs per row after one warm-up run (default 5)
#   VORN_BENCH_CATALOGUE   catalogue folder (default: bench/out/catalogue)
#   VORN_EXE               time this executable instead of the one built here
#   ONLY=REGEX             run only the rows whose name matches
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build_dir=${1:-$source_dir/build-bench}
runs=${RUNS:-5}
catalogue=${VORN_BENCH_CATALOGUE:-$here/out/catalogue}
workloads=$here/out/workloads

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_BENCH=ON -DVORN_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target vorn vorn-mkcat >/dev/null
# The Python module's rows run when the module can be built here.
python_module=no
if cmake --build "$build_dir" --target _vorn >/dev/null 2>&1; then
  python_module=yes
  export PYTHONPATH=$build_dir/python${PYTHONPATH:+:$PYTHONPATH}
fi
vorn=${VORN_EXE:-$build_dir/bin/vorn}

if [[ ! -f $catalogue/z169.bin ]]; then
  echo "writing the synthetic catalogue into $catalogue" >&2
  "$build_dir/bin/vorn-mkcat" -q "$catalogue"
fi
export VORNroot=$catalogue
if [[ ! -f $workloads/cones.txt || ! -f $workloads/numbers.txt ]]; then
  echo "writing the workloads into $workloads" >&2
  python3 "$here/make_workloads.py" "$build_dir/bin/vorn" "$workloads"
fi

row() {  # name targets stdin -- command...
  local name=$1 targets=$2 input=$3
  shift 4
  if [[ -n ${ONLY:-} && ! $name =~ $ONLY ]]; then return; fi
  python3 "$here/measure.py" "$name" "$targets" "$input" "$runs" -- "$@"
}

echo "$(date -u +%Y-%m-%d), $(nproc) cores, $vorn, $runs runs per row (medians)"
echo
echo "| Workload                               |  wall (ms) |  cpu (ms) |    targets/s |      lines |        lines/s | RSS (MB) |"
echo "|----------------------------------------|-----------:|----------:|-------------:|-----------:|---------------:|---------:|"
row "1000 cones, default radius"          1000 "$workloads/cones.txt"   -- "$vorn" -m 1000000
row "1000 cones, sorted (-s r -m 1000)"   1000 "$workloads/cones.txt"   -- "$vorn" -s r -m 1000
row "1000 cones at epoch (--epoch 2016)"  1000 "$workloads/cones.txt"   -- "$vorn" --epoch 2016 -m 1000000
row "1000 star numbers"                   1000 "$workloads/numbers.txt" -- "$vorn" -i
row "zone 120 (-z 120 -m 999999999)"      1    -                        -- "$vorn" -m 999999999 -z 120
row "whole sky (-whole)"                  1    -                        -- "$vorn" -whole
row "whole sky, mas (-whole -e m)"        1    -                        -- "$vorn" -whole -e m
row "whole sky, sexagesimal (-whole -e s)" 1   -                        -- "$vorn" -whole -e s
row "whole sky top 1000 (-s m -m 1000)"   1    -                        -- "$vorn" -whole -s m -m 1000
if [[ $python_module == yes ]]; then
  row "python: 1000 cones (cat.cones)"     1000 "$workloads/cones.txt"   -- /usr/bin/python3 "$here/python_bench.py" cones
  row "python: whole sky (cat.iter_whole)" 1    -                        -- /usr/bin/python3 "$here/python_bench.py" whole
fi
