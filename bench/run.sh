#!/usr/bin/env bash
# Builds benchmarks in the scripts' build folder (build/, or $NV_BUILD_DIR) and runs them. Prints
# figures only; nothing here passes or fails on them.
#   bench/run.sh [ITEMS]          the engine benchmark, as before
#   bench/run.sh NAME [ITEMS]     one benchmark by name: engine, wire, dataset, server; or all of them
#                                 ITEMS: items of the generated register (default 1,000,000, or
#                                 NV_BENCH_ITEMS); the wire benchmark takes none
# dataset and server compare with PostgreSQL over loopback: this script starts a throwaway server with
# bench/pg/start-pg.sh (which installs PostgreSQL 15 and libpq-dev with apt-get when they are missing)
# and stops and removes it at the end. NV_BENCH_PG=off leaves PostgreSQL out.
# Settings of the benchmarks themselves (each program's header lists them):
#   NV_BENCH_RUNS, NV_BENCH_GEN_RUNS (engine), NV_BENCH_SECONDS, NV_BENCH_CLIENTS, NV_BENCH_CHANGES (server)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${NV_BUILD_DIR:-$root/build}

name=engine
case "${1:-}" in
  engine | wire | dataset | server | all)
    name=$1
    shift
    ;;
  '' | [0-9]*) ;;
  *)
    echo "usage: bench/run.sh [engine|wire|dataset|server|all] [ITEMS]" >&2
    exit 2
    ;;
esac
if [ "$name" = all ]; then
  benches=(engine wire dataset server)
else
  benches=("$name")
fi

needs_pg=
for bench in "${benches[@]}"; do
  case $bench in dataset | server) needs_pg=1 ;; esac
done

# PostgreSQL first: starting it may install libpq-dev, which the configure step below looks for.
pg_dir=
stop_pg() {
  if [ -n "$pg_dir" ]; then
    bash "$root/bench/pg/stop-pg.sh" "$pg_dir" || true
    pg_dir=
  fi
}
trap stop_pg EXIT
if [ -n "$needs_pg" ] && [ "${NV_BENCH_PG:-}" != off ]; then
  if pg_env=$(bash "$root/bench/pg/start-pg.sh"); then
    eval "$pg_env"
    pg_dir=$NV_BENCH_PG_DIR
    export NV_BENCH_PG NV_BENCH_PGBENCH
  else
    echo "bench/run.sh: PostgreSQL could not be started; the comparisons with it are left out" >&2
    unset NV_BENCH_PG
  fi
elif [ "${NV_BENCH_PG:-}" = off ]; then
  unset NV_BENCH_PG
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
elif [ -n "$needs_pg" ]; then
  cmake -S "$root" -B "$build" >/dev/null # looks for libpq again
fi
targets=()
for bench in "${benches[@]}"; do
  targets+=("bench_$bench")
done
cmake --build "$build" -j 2 --target "${targets[@]}"

status=0
for bench in "${benches[@]}"; do
  [ ${#benches[@]} -gt 1 ] && echo && echo "=== bench_$bench ==="
  if [ "$bench" = wire ]; then
    "$build/bin/bench_wire" || status=1
  else
    "$build/bin/bench_$bench" "$@" || status=1
  fi
done
exit $status
