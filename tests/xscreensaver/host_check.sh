# The frame of a check that runs a saver under a screen-saver host, sourced with
#   check=NAME host=HOST source host_check.sh
# a scratch folder whose processes in pids end with the check, fail (which shows the host's log,
# $scratch/HOST.log) and until_true.

scratch="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "$check: $*" >&2
  [[ -f "$scratch/$host.log" ]] && sed "s/^/  $host: /" "$scratch/$host.log" >&2
  exit 1
}

# until SECONDS COMMAND...: runs the command every 50 ms until it succeeds, for the seconds at most.
until_true() {
  local tries=$(($1 * 20))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
