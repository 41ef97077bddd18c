#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 cluster for the benchmarks that compare NvServer with PostgreSQL.
# Bench-only: the project's setup never installs PostgreSQL; this script installs postgresql-15,
# postgresql-contrib (pgbench) and libpq-dev with apt-get when they are missing, and only when it runs.
#
#   bench/pg/start-pg.sh            creates the cluster in a new temporary folder
#
# The cluster listens on 127.0.0.1 only, on a free port, with the durability of the SQLite side
# (fsync=on, synchronous_commit=on, full_page_writes=on; SQLite runs WAL with synchronous=FULL).
# Trust authentication for the loopback address, superuser "postgres", database "postgres".
# Prints shell assignments to eval:
#   NV_BENCH_PG='host=127.0.0.1 port=… user=postgres dbname=postgres'   (libpq connection string)
#   NV_BENCH_PG_DIR=…                                                   (give it to stop-pg.sh)
#   NV_BENCH_PGBENCH=…/pgbench
# Progress goes to standard error. Stop and remove the cluster with bench/pg/stop-pg.sh DIR.
set -euo pipefail

say() { echo "start-pg: $*" >&2; }

bindir=/usr/lib/postgresql/15/bin
missing=()
[ -x "$bindir/initdb" ] || missing+=(postgresql-15)
[ -x "$bindir/pgbench" ] || missing+=(postgresql-contrib)
pkg-config --exists libpq 2>/dev/null || missing+=(libpq-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    say "missing packages: ${missing[*]}; install them as root (apt-get install ${missing[*]})"
    exit 1
  fi
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# The packaged service is not wanted: this cluster is ours alone.
dir=$(mktemp -d /tmp/nv-bench-pg.XXXXXX)
data=$dir/data
# initdb and the server refuse to run as root: as root they run as the postgres user.
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$dir"
  as_owner() { runuser -u postgres -- "$@"; }
else
  as_owner() { "$@"; }
fi

say "initdb in $data"
as_owner "$bindir/initdb" -D "$data" -U postgres --auth=trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 || {
  cat "$dir/initdb.log" >&2
  rm -rf "$dir"
  exit 1
}

cat >>"$data/postgresql.conf" <<EOF
# Benchmark cluster (bench/pg/start-pg.sh)
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
max_connections = 160
shared_buffers = 512MB
fsync = on
synchronous_commit = on
full_page_writes = on
wal_sync_method = fdatasync
max_wal_size = 4GB
logging_collector = off
EOF

# A port nobody listens on; pg_ctl fails when another program takes it first, then the next is tried.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
started=
for port in $(seq 54330 54429); do
  port_in_use "$port" && continue
  if as_owner "$bindir/pg_ctl" -D "$data" -o "-p $port" -l "$dir/server.log" -w -t 60 start >/dev/null 2>&1; then
    started=$port
    break
  fi
done
if [ -z "$started" ]; then
  say "could not start the server; its log:"
  tail -n 20 "$dir/server.log" >&2 || true
  rm -rf "$dir"
  exit 1
fi

conninfo="host=127.0.0.1 port=$started user=postgres dbname=postgres"
echo "$conninfo" >"$dir/conninfo"
say "PostgreSQL $("$bindir/postgres" --version | awk '{print $3}') on 127.0.0.1:$started (fsync on, synchronous_commit on)"
printf "NV_BENCH_PG='%s'\nNV_BENCH_PG_DIR='%s'\nNV_BENCH_PGBENCH='%s'\n" "$conninfo" "$dir" "$bindir/pgbench"
