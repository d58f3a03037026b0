#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the benchmarks' --db-url, durable as a site's server
# would be (fsync and synchronous_commit on): a Unix socket in DIR, no TCP port, trust
# authentication for `postgres`, run as the `postgres` system user when started as root
# (initdb refuses root).
#   bench/pg_server.sh start DIR   creates or starts the cluster, prints the URI of its
#                                  empty database vorn_th
#   bench/pg_server.sh stop DIR    stops it and removes what start made in DIR
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
usage() { echo "usage: $0 start DIR | stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
  start)
    [ -x "$bin/initdb" ] || { echo "$bin/initdb is missing: install postgresql (scripts/deps.sh)" >&2; exit 1; }
    # The socket path must fit in 107 bytes.
    [ ${#dir} -le 80 ] || { echo "$dir: too long for a socket folder" >&2; exit 1; }
    [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      as_server "$bin/initdb" -D "$dir/data" -U postgres -A trust --no-locale -E UTF8 \
        >"$dir/initdb.log" 2>&1 || { echo "initdb failed, see $dir/initdb.log" >&2; exit 1; }
    fi
    # Durability stated, not left to a configuration file someone may have edited.
    if ! as_server "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
      as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-k '$dir' -c listen_addresses= -c fsync=on -c synchronous_commit=on -c full_page_writes=on" \
        start >/dev/null || { echo "the server did not start, see $dir/server.log" >&2; exit 1; }
    fi
    if ! as_server "$bin/psql" -X -q -A -t -h "$dir" -U postgres -d postgres \
         -c "SELECT 1 FROM pg_database WHERE datname = 'vorn_th'" | grep -q 1; then
      as_server "$bin/createdb" -h "$dir" -U postgres vorn_th
    fi
    echo "postgresql:///vorn_th?host=$dir&user=postgres"
    ;;
  stop)
    if [ -f "$dir/data/PG_VERSION" ]; then
      as_server "$bin/pg_ctl" -D "$dir/data" -w -t 60 -m fast stop >/dev/null 2>&1 || true
      rm -rf "$dir/data" "$dir/server.log" "$dir/initdb.log"
    fi
    rmdir "$dir" 2>/dev/null || true
    ;;
  *) usage ;;
esac
