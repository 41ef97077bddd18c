#!/usr/bin/env bash
# Stops a benchmark cluster made by start-pg.sh and removes its folder.
#   bench/pg/stop-pg.sh DIR      DIR: the NV_BENCH_PG_DIR that start-pg.sh printed
set -uo pipefail

dir=${1:-${NV_BENCH_PG_DIR:-}}
if [ -z "$dir" ] || [ ! -d "$dir/data" ] || [ ! -f "$dir/conninfo" ]; then
  echo "stop-pg: no benchmark cluster in '${dir}'" >&2
  exit 1
fi
bindir=/usr/lib/postgresql/15/bin
if [ "$(id -u)" -eq 0 ]; then
  runuser -u postgres -- "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
else
  "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
fi
rm -rf "$dir"
echo "stop-pg: stopped and removed $dir" >&2
