# Sourced by the test scripts that start programs, once `work` names their
# work folder: every process whose id a test adds to `pids` is ended and
# reaped, and the work folder removed, however the test exits.
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A program that hangs on its way out (fluxbox sometimes does when its
  # display goes at the same time) is killed after 5 s.
  for pid in "${pids[@]}"; do
    wait_for 5 eval "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: tries COMMAND every 0.2 s.
wait_for() {
  local tries=$(( $1 * 5 )); shift
  for _ in $(seq 1 "$tries"); do
    if "$@"; then return 0; fi
    sleep 0.2
  done
  return 1
}
