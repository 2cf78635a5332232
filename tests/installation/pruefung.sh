# Shared by the installation tests, sourced: a temporary folder removed at the end (kept when
# BEHALTEN is set, to look into), `falsch`, which records a failed check and goes on to the
# next, and `ende`, which ends with status 1 after any failed check.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ferolith-pruefung.XXXXXX")
trap '[ -n "${BEHALTEN:-}" ] || rm -rf "$tmp"' EXIT
fehler=0
falsch() { echo "FEHLER: $*" >&2; fehler=1; }
ende() {
  [ $fehler -eq 0 ] && echo "$1"
  exit $fehler
}
