#!/usr/bin/env bash
# Runs the whole system on a fresh simulated board: camera and MCU simulators,
# the panel program and the web service. Ctrl-C stops everything.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VOREL_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"

root="$(mktemp -d /tmp/vorel-board.XXXXXX)"
"$here/scripts/make-board.sh" "$root"
export VOREL_BOARD_ROOT="$root"
export PATH="$here/tools/boardsim/bin:$PATH"
logs="$root/var/log"
pids=()

# start_bg NAME CMD...: starts CMD in the background, output to $logs/NAME.log
start_bg() {
  local name="$1"; shift
  "$@" >"$logs/$name.log" 2>&1 &
  pids+=("$!")
  echo "started $name (pid $!), log: $logs/$name.log"
}

stop_all() {
  trap - INT TERM EXIT
  echo; echo "stopping..."
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  sleep 0.5
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait "${pids[@]}" 2>/dev/null || true
  echo "stopped; the simulated board stays at $root"
}
trap 'stop_all; exit 0' INT TERM
trap stop_all EXIT

# Each fragment starts one part of the system, in order of its number.
for fragment in "$here"/scripts/run.d/*.sh; do
  # shellcheck source=/dev/null
  source "$fragment"
done

echo
echo "Simulated board: $root"
echo "Board commands the system ran: $logs/board-commands.log"
echo "Press Ctrl-C to stop."
# Keep running until Ctrl-C, even if one part ends (its log says why).
while true; do sleep 1; done
