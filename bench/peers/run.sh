#!/usr/bin/env bash
# Side by side: vorn against SQLite with an R*Tree index (the sqlite3 shell)
# and PostgreSQL 15 with pgSphere, on the same generated catalogue and the
# same three jobs (1,000 cones, 1,000 star numbers, every star as text). The
# stars reach both databases through vorn's own listing and vorn-table. Each
# job is timed by one hyperfine invocation over the three programs; every
# peer's answer is first checked star for star against vorn's.
# See docs/performance.md, "Side by side".
#
# usage: bench/peers/run.sh [BUILD_DIR]
#   BUILD_DIR      release build folder (default: build-bench)
#   ZONES=N        a small catalogue of zones 1 to N, for a quick check (default: the full catalogue)
#   RUNS=N         timed runs of each command (default 5; the whole sky: 3)
#   VORN_BENCH_CATALOGUE   the full catalogue's folder (default: bench/out/catalogue)
#   WORK=DIR       keep the databases, workloads and answers in DIR and load them only once
#                  (default: a temporary folder, removed at the end)
#   PG_BIN         PostgreSQL 15's programs (default: /usr/lib/postgresql/15/bin)
#   PEERS="sqlite postgres"   the peers to run (default: both; PostgreSQL's load takes the better
#                  part of an hour of every core, SQLite's a few minutes)
#
# Needs hyperfine, sqlite3 (3.35 or later, for its math functions),
# PostgreSQL 15 with pgSphere (unless PEERS leaves it out), and python3.
set -euo pipefail

if [[ ${1:-} == -h || ${1:-} == --help ]]; then
  sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'
  exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$(dirname "$here")")
build_dir=${1:-$source_dir/build-bench}
runs=${RUNS:-5}
whole_runs=${RUNS:-3}
pg_bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
peers=" ${PEERS:-sqlite postgres} "
with() { [[ $peers == *" $1 "* ]]; }
with sqlite || { echo "****PEERS must name sqlite (the workloads are drawn from its database)" >&2; exit 1; }

tools=(hyperfine sqlite3 python3)
if with postgres; then tools+=("$pg_bin/initdb" "$pg_bin/pg_ctl" "$pg_bin/psql"); fi
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "****$tool not found (see docs/performance.md, Side by side)" >&2; exit 1; }
done

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target vorn vorn-mkcat vorn-table >/dev/null
bin=$build_dir/bin

if [[ -n ${ZONES:-} ]]; then
  catalogue=$source_dir/bench/out/peers-catalogue-z$ZONES
  mkdir -p "$(dirname "$catalogue")"
  [[ -f $catalogue/z$(printf %03d "$ZONES").bin ]] || "$bin/vorn-mkcat" -q -z "1-$ZONES" "$catalogue"
else
  catalogue=${VORN_BENCH_CATALOGUE:-$source_dir/bench/out/catalogue}
  mkdir -p "$(dirname "$catalogue")"
  [[ -f $catalogue/z169.bin ]] || "$bin/vorn-mkcat" -q "$catalogue"
fi
export VORNroot=$catalogue

if [[ -n ${WORK:-} ]]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
work=$(cd "$work" && pwd)
pg_data=$work/pg
pg_socket=$work/pg-socket

# PostgreSQL refuses to run as root: the server then runs as its own user,
# which owns its folders; the folder of the socket stays closed to others.
as_pg=()
if [[ $(id -u) == 0 ]]; then
  as_pg=(runuser -u postgres --)
  chmod 755 "$work"
fi
server_started=0
finish() {
  if [[ $server_started == 1 ]]; then "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null || true; fi
  if [[ -z ${WORK:-} ]]; then rm -rf "$work"; fi
}
trap finish EXIT

psql=("$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pg_socket" -U bench -d postgres)
# What a work folder holds is stamped per database, so that a folder loaded
# for SQLite alone gets PostgreSQL added later without a second export.
stamp="catalogue $catalogue"
loaded() { [[ -f $work/loaded.$1 && $(cat "$work/loaded.$1") == "$stamp" ]]; }
fresh=0
if ! loaded sqlite; then
  fresh=1
  rm -rf "$work/stars.db" "$work/stars.csv" "$pg_data" "$pg_socket" "$work"/loaded.*
fi
pg_fresh=0
if with postgres && ! loaded postgres; then
  pg_fresh=1
  rm -rf "$pg_data" "$pg_socket"
fi

if [[ $fresh == 1 || $pg_fresh == 1 ]] && [[ ! -f $work/stars.csv ]]; then
  echo "exporting the stars of $catalogue" >&2
  set +e
  "$bin/vorn" -whole -e 22 2>"$work/export.err" | "$bin/vorn-table" --format csv --original |
    awk -F, 'NR > 1 { print $3 "," $6 "," $7 }' >"$work/stars.csv"
  codes=("${PIPESTATUS[@]}")
  set -e
  # A catalogue of the first zones only ends its whole sky with the status of
  # the missing zones (74).
  if [[ ${codes[1]} != 0 || ${codes[2]} != 0 || ! (${codes[0]} == 0 || (-n ${ZONES:-} && ${codes[0]} == 74)) ]]; then
    echo "****the export failed (statuses ${codes[*]}); see $work/export.err" >&2
    exit 1
  fi
fi
if [[ $fresh == 1 ]]; then
  echo "$(wc -l <"$work/stars.csv") stars; loading SQLite" >&2
  # Positions are made exactly as vorn makes them from the integer mas, so
  # that the peers measure the same distances.
  sqlite3 "$work/stars.db" >/dev/null <<EOF
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE staging(id INTEGER, ra_mas INTEGER, spd_mas INTEGER);
.mode csv
.import $work/stars.csv staging
CREATE TABLE star(id INTEGER PRIMARY KEY, ra REAL, dec REAL, x REAL, y REAL, z REAL);
INSERT INTO star
  SELECT id, ra, dec, cos(dec * pi() / 180) * cos(ra * pi() / 180), cos(dec * pi() / 180) * sin(ra * pi() / 180),
         sin(dec * pi() / 180)
  FROM (SELECT id, ra_mas / 3600000.0 AS ra, spd_mas / 3600000.0 - 90.0 AS dec FROM staging ORDER BY id);
DROP TABLE staging;
CREATE VIRTUAL TABLE star_box USING rtree(id, ra_lo, ra_hi, dec_lo, dec_hi);
INSERT INTO star_box SELECT id, ra, ra, dec, dec FROM star;
VACUUM;
EOF
  python3 "$here/peers.py" workloads "$work/stars.db" "$work"
  python3 "$here/peers.py" scripts "$work"
  echo "$stamp" >"$work/loaded.sqlite"
fi

if with postgres; then
  echo "starting PostgreSQL in $pg_data" >&2
  if [[ ! -d $pg_data ]]; then
    mkdir -p "$pg_data" "$pg_socket"
    chmod 700 "$pg_data" "$pg_socket"
    [[ ${#as_pg[@]} == 0 ]] || chown postgres: "$pg_data" "$pg_socket"
    "${as_pg[@]}" "$pg_bin/initdb" -D "$pg_data" -U bench --auth=trust --no-locale -E UTF8 >"$work/initdb.log"
  fi
  "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_data" -l "$pg_data/server.log" -w \
    -o "-k $pg_socket -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    -o "-c shared_buffers=256MB -c maintenance_work_mem=512MB -c max_wal_size=4GB" start >/dev/null
  server_started=1

  if [[ $pg_fresh == 1 ]]; then
    echo "loading PostgreSQL" >&2
    "${psql[@]}" <<EOF
CREATE EXTENSION pg_sphere;
CREATE UNLOGGED TABLE staging(id integer, ra_mas integer, spd_mas integer);
\copy staging FROM '$work/stars.csv' WITH (FORMAT csv)
CREATE UNLOGGED TABLE star AS
  SELECT id, ra, dec, cos(dec * pi() / 180) * cos(ra * pi() / 180) AS x,
         cos(dec * pi() / 180) * sin(ra * pi() / 180) AS y, sin(dec * pi() / 180) AS z,
         spoint(ra * pi() / 180, dec * pi() / 180) AS pos
  FROM (SELECT id, ra_mas / 3600000.0::float8 AS ra, spd_mas / 3600000.0::float8 - 90.0::float8 AS dec
        FROM staging ORDER BY id) AS degrees;
DROP TABLE staging;
ALTER TABLE star ADD PRIMARY KEY (id);
CREATE INDEX star_pos ON star USING gist (pos);
VACUUM ANALYZE star;
EOF
    echo "$stamp" >"$work/loaded.postgres"
  fi
fi

# The commands of each job, vorn first.
declare -A vorn_job=(
  [cones]="'$bin/vorn' -m 1000000 <'$work/cones.txt'"
  [numbers]="'$bin/vorn' -i <'$work/numbers.txt'"
  [whole]="'$bin/vorn' -whole"
)
sqlite_job() { echo "sqlite3 -batch '$work/stars.db' <'$work/$1.sqlite.sql'"; }
postgres_job() { echo "${psql[*]@Q} -A -t -f '$work/$1.postgres.sql'"; }

chosen=(sqlite)
if with postgres; then chosen+=(postgres); fi

status=0
mkdir -p "$work/answers"
for job in cones numbers whole; do
  echo "== $job: checking the answers" >&2
  sh -c "${vorn_job[$job]}" >"$work/answers/$job.vorn" 2>"$work/answers/$job.vorn.err" || [[ -n ${ZONES:-} ]]
  answers=()
  for peer in "${chosen[@]}"; do
    sh -c "$("${peer}_job" "$job")" >"$work/answers/$job.$peer"
    answers+=("$work/answers/$job.$peer")
  done
  python3 "$here/peers.py" check "$job" "$work/answers/$job.vorn" "${answers[@]}" >&2 || status=1
  # The whole sky's answers take gigabytes.
  [[ $job != whole ]] || rm -f "$work/answers/whole.vorn" "$work/answers/whole.sqlite" "$work/answers/whole.postgres"
done

for job in cones numbers whole; do
  n=$runs
  [[ $job != whole ]] || n=$whole_runs
  commands=(-n vorn "${vorn_job[$job]}")
  for peer in "${chosen[@]}"; do commands+=(-n "$peer" "$("${peer}_job" "$job")"); done
  # vorn reports the zones missing from a small catalogue, and ends with their status.
  [[ -z ${ZONES:-} ]] || commands=(--ignore-failure "${commands[@]}")
  hyperfine --style basic --warmup 1 --runs "$n" --export-json "$work/$job.json" "${commands[@]}" >&2
done

echo
echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(wc -l <"$work/stars.csv") stars, hyperfine medians"
echo
python3 "$here/peers.py" ratios "$work/cones.json" "$work/numbers.json" "$work/whole.json"
exit $status
