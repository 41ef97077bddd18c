#!/usr/bin/env bash
# Sets up, builds and runs the product. This is the README's run command.
# It prepares the data folder (system database, template, demo account set), starts NvServer on it in
# the background, and runs NvClient pointed at that server; the server stops when the client ends.
# Without a display the server alone runs, in the foreground, until Ctrl+C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${NV_BUILD_DIR:-$root/build}
data=${NV_DATA_DIR:-$build/bin/data}
demo_code=${NV_DEMO_ACCOUNT:-DEMO}
demo_items=${NV_DEMO_ITEMS:-5000}
client_home=${NV_CLIENT_HOME:-$build/client-home}

"$root/scripts/build.sh"
nvctl="$build/bin/nvctl"

"$nvctl" init --data "$data"
if ! "$nvctl" account list --data "$data" | grep -qw "$demo_code"; then
  "$nvctl" demo --data "$data" --account "$demo_code" --items "$demo_items" --seed 1
fi

echo
echo "== Account sets in $data"
"$nvctl" account list --data "$data"
echo
echo "== Demo account set $demo_code"
"$nvctl" sql --data "$data" --account "$demo_code" \
  "select (select count(*) from zc_Item) as 档案数, (select count(*) from Pub_ItemType) as 类别数, (select count(*) from zc_jc) as 借出未还, (select count(*) from zc_gh) as 已归还, (select count(*) from YG) as 员工数"
echo
echo "== First items of the register"
"$nvctl" sql --data "$data" --account "$demo_code" \
  "select top 10 ItemType, ItemNO, ItemName, DjDate, GG, Config from zc_Item order by ItemType, ItemNO"

have_display=no
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  have_display=yes
fi

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# Starts NvServer on the first port of the list it can bind: 211 needs root (or the capability to bind
# low ports), otherwise a high port serves. Sets server_pid and port.
server_log="$build/nvserver.log"
start_server() {
  local candidate
  for candidate in 211 2110 2111 2112 2113; do
    port_open "$candidate" && continue # taken by something else
    if [ "$have_display" = yes ]; then
      "$build/bin/NvServer" --headless --data "$data" --port "$candidate" >"$server_log" 2>&1 &
    else
      "$build/bin/NvServer" --headless --data "$data" --port "$candidate" &
    fi
    server_pid=$!
    for _ in $(seq 50); do
      if ! kill -0 "$server_pid" 2>/dev/null; then
        break # could not bind: try the next port
      fi
      if port_open "$candidate"; then
        port=$candidate
        return 0
      fi
      sleep 0.1
    done
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  done
  echo "NvServer could not listen on any of the ports 211, 2110-2113." >&2
  return 1
}

stop_server() {
  if [ -n "${server_pid:-}" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

echo
start_server
echo "== NvServer serves $data on port $port (process $server_pid)"

if [ "$have_display" = no ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): NvClient cannot show its windows."
  echo "NvServer keeps running here in the foreground; connect a client to this machine, port $port."
  echo "Press Ctrl+C to stop it."
  wait "$server_pid" || true
  exit 0
fi

# The client's settings folder points at the server just started; the address dialog shows its host.
mkdir -p "$client_home"
printf '[hostname]\nhostname=127.0.0.1\nPort=%s\n' "$port" >"$client_home/SysConfig.ini"
echo "== NvClient (settings in $client_home; server log in $server_log)"
echo "   Log in to the account set $demo_code as SYS with the empty password."
NV_CLIENT_HOME="$client_home" "$build/bin/NvClient" || true
echo "== NvClient ended; stopping NvServer"
