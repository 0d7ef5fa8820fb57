# Sourced by the portable tests once `work` names their work folder: every
# process whose id a test adds to `pids` is ended and reaped, and the work
# folder removed, however the test exits.
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
