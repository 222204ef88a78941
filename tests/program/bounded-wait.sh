# Sourced by the program tests: every wait has a limit, and a limit reached
# kills what was waited for and fails the test.
#   wait_exit PID SECONDS   sets $code to the exit code of PID
#   wait_for SECONDS COMMAND...   until COMMAND succeeds
wait_exit() {
  tenths=$(($2 * 10))
  while kill -0 "$1" 2>/dev/null && [ "$tenths" -gt 0 ]; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -KILL "$1"
    wait "$1" 2>/dev/null || true
    fail "still running after $2 s"
  fi
  set +e
  wait "$1"
  code=$?
  set -e
}
wait_for() {
  tenths=$(($1 * 10))
  shift
  until "$@"; do
    [ "$tenths" -gt 0 ] || fail "not so after the time allowed: $*"
    sleep 0.1
    tenths=$((tenths - 1))
  done
}
