#!/bin/sh
# The sanitizer builds' report folder: "clear DIR" empties it before the
# tests, "check DIR" after them fails when any report is in it and shows
# each. The tests and every program they start (in tmux too, where no one
# reads stderr) write their reports there through log_path.
set -eu
action=$1
dir=$2
case $action in
clear)
  rm -rf "$dir"
  mkdir -p "$dir"
  ;;
check)
  found=0
  for report in "$dir"/*; do
    [ -f "$report" ] || continue
    found=1
    echo "==== $report"
    cat "$report"
  done
  if [ "$found" -ne 0 ]; then
    echo "sanitizer reports: see above" >&2
    exit 1
  fi
  echo "no sanitizer reports"
  ;;
*)
  echo "usage: reports.sh clear|check DIR" >&2
  exit 2
  ;;
esac
