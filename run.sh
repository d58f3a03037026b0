#!/usr/bin/env bash
# Installs what is missing, builds, lays out a demo working directory in ./demo and runs
# the program on a simulated node. With a display the windows open; without one the
# program runs headless (Ctrl-C ends it).
#   ./run.sh              demo with the node simulator
#   ./run.sh --port PORT  use a real adapter instead (for example /dev/ttyUSB0)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
. scripts/deps.sh
vth_ensure_packages

port=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTH_BUILD_UI=ON >/dev/null
if ! cmake --build build >build/run-build.log 2>&1; then
  cat build/run-build.log; exit 1
fi

demo="$root/demo"
mkdir -p "$demo"

# The database as installed, made once; its initial passwords are kept beside it
# (readable by this user only) so every run can show them again.
if [ ! -e "$demo/THDataBase.mdb" ]; then
  ( umask 077
    "$root/build/tools/dbinit/vorn-th-dbinit" "$demo/THDataBase.mdb" >"$demo/passwords.txt" )
fi
if [ -s "$demo/passwords.txt" ]; then
  echo "Accounts of the demo database (from demo/passwords.txt):"
  sed 's/^/  /' "$demo/passwords.txt"
fi
# Pictures and alarm tones the program expects, drawn by our own tool when missing.
if [ -x "$root/build/tools/demo-assets/vorn-demo-assets" ]; then
  "$root/build/tools/demo-assets/vorn-demo-assets" "$demo"
fi
# The backup database stays inside the demo directory too.
export VORN_BACKUP_ROOT="${VORN_BACKUP_ROOT:-$demo}"
sim_pid=""
modem_pid=""
cleanup() {
  for pid in $sim_pid $modem_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

if [ -z "$port" ]; then
  port="$demo/ttyNODE"
  "$root/build/tools/node-sim/vorn-node-sim" --link "$port" --id 1 --records 300 \
    >"$demo/node-sim.log" 2>&1 &
  sim_pid=$!
  for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
  [ -e "$port" ] || { echo "node simulator did not start; see $demo/node-sim.log"; exit 1; }
  # A simulated GSM modem takes the alarm text messages; they are written to demo/sms.log.
  modem="$demo/ttyMODEM"
  "$root/build/tools/modem-sim/vorn-modem-sim" --link "$modem" --log "$demo/sms.log" \
    >"$demo/modem-sim.log" 2>&1 &
  modem_pid=$!
  for _ in $(seq 50); do [ -e "$modem" ] && break; sleep 0.1; done
  [ -e "$modem" ] || { echo "modem simulator did not start; see $demo/modem-sim.log"; exit 1; }
fi

# sys.ini is GBK; only the port key is (re)written so other edits survive.
"$root/build/tools/vorn-th-ini-set" "$demo/sys.ini" 基本参数 数据通信端口 "$port"
# The demo shows live alarms; an operator's own choice in the sheet is kept.
# Read whole first: with pipefail, grep -q stopping early would fail the pipe and turn an
# operator's 0 back into 1.
ini_text=$(iconv -f GBK -t UTF-8 "$demo/sys.ini" 2>/dev/null || true)
if ! grep -q '^启用实时报警=' <<<"$ini_text"; then
  "$root/build/tools/vorn-th-ini-set" "$demo/sys.ini" 报警基本设置 启用实时报警 1
fi

if [ -n "$modem_pid" ]; then
  "$root/build/tools/vorn-th-ini-set" "$demo/sys.ini" 短信报警设置 短信报警端口 "$modem"
  # One demo phone, unless the operator stored numbers of their own.
  ini_text=$(iconv -f GBK -t UTF-8 "$demo/sys.ini" 2>/dev/null || true)
  if ! grep -q '^第1个手机号=' <<<"$ini_text"; then
    "$root/build/tools/vorn-th-ini-set" "$demo/sys.ini" 短信报警设置 是否开启第1个手机号 1
    "$root/build/tools/vorn-th-ini-set" "$demo/sys.ini" 短信报警设置 第1个手机号 13800138000
  fi
fi

cd "$demo"
exec_args=()
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ ! -x "$root/build/src/vorn-th-recorder" ]; then
  exec_args+=(--headless)
fi
"$root/build/src/vorn-th-recorder" "${exec_args[@]}"
