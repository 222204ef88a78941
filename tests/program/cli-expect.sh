# Sourced by the korvane-cli program tests: a scratch folder $dir removed at
# exit, fail, and expect_exit CODE COMMAND..., which runs the command (for at
# most 120 s) with its output in $dir/out and $dir/err and checks its exit
# code and that a failure says exactly one line.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/bounded-wait.sh"
expect_exit() {
  code=$1; shift
  set +e; timeout --kill-after=5 120 "$@" > "$dir/out" 2> "$dir/err"; got=$?; set -e
  [ "$got" -ne 124 ] || fail "'$*' was still running after 120 s"
  [ "$got" -eq "$code" ] || fail "'$*' exited $got, not $code: $(cat "$dir/err")"
  [ "$code" -eq 0 ] || [ "$(wc -l < "$dir/err")" -eq 1 ] || fail "'$*' said other than one line: $(cat "$dir/err")"
}
