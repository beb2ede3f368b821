#!/usr/bin/env bash
# Keeps every core busy, to run the tests on a loaded machine: scripts/load.sh start [N]|stop|status
# start N: N busy loops a core (nproc x N; one when N is not given), their process ids kept in the
#        state file (start 3 loads the machine to about four times its cores); stop: ends those
#        processes, and only those. LW_LOAD_STATE names the state file (default /tmp/landweaver-load.pids).
set -euo pipefail
state="${LW_LOAD_STATE:-/tmp/landweaver-load.pids}"

stop() {
  [ -f "$state" ] || return 0
  while read -r pid; do
    # Only a process still running our loop: an id the system has since given to another is left alone.
    if [ -n "$pid" ] && grep -qs "landweaver-load" "/proc/$pid/cmdline"; then kill "$pid" 2>/dev/null || true; fi
  done < "$state"
  rm -f "$state"
}

case "${1:-}" in
  start)
    per_core="${2:-1}"
    if ! [[ "$per_core" =~ ^[1-9][0-9]*$ ]]; then
      echo "usage: $0 start [busy loops a core, a whole number from 1]" >&2
      exit 2
    fi
    stop
    for _ in $(seq $(( $(nproc) * per_core ))); do
      # The loop's own name marks it, so that stop ends nothing else.
      nohup bash -c 'exec -a landweaver-load bash -c "while :; do :; done"' >/dev/null 2>&1 &
      echo $! >> "$state"
    done
    echo "started $(wc -l < "$state") busy loops (ids in $state)"
    ;;
  stop)
    stop
    echo "stopped"
    ;;
  status)
    if [ -f "$state" ]; then echo "$(wc -l < "$state") busy loops running"; else echo "no load"; fi
    ;;
  *)
    echo "usage: $0 start [N]|stop|status" >&2
    exit 2
    ;;
esac
