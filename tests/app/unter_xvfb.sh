#!/bin/sh
# Runs a program on a virtual X server of its own, with one screen of the given size, on Qt's
# xcb platform: unter_xvfb.sh 1366x768 PROGRAMM [ARGUMENT ...]. The server picks a free display
# itself (-displayfd), so several of these run at once without taking each other's display.
# Exits with the program's status.
set -eu

groesse=$1
shift

ordner=$(mktemp -d)
xvfb=
aufraeumen() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$ordner"
}
trap aufraeumen EXIT INT TERM

Xvfb -displayfd 3 -screen 0 "${groesse}x24" -nolisten tcp 3>"$ordner/anzeige" 2>"$ordner/xvfb.log" &
xvfb=$!

# The server writes its display number once it takes clients.
versuche=0
while [ ! -s "$ordner/anzeige" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ "$versuche" -ge 600 ]; then
    echo "Xvfb ist nicht gestartet:" >&2
    cat "$ordner/xvfb.log" >&2
    exit 1
  fi
  versuche=$((versuche + 1))
  sleep 0.1
done

status=0
DISPLAY=":$(cat "$ordner/anzeige")" XDG_RUNTIME_DIR="$ordner" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
