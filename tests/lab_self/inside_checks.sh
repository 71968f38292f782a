# Sourced by the lab's own tests that run inside a lab and use the ARP recorder: a scratch
# folder, the recorder's functions, and fail, which counts what went wrong.
. "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../recorder.sh"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
