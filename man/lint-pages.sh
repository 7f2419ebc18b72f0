#!/bin/sh
# Fails when a manual page draws any warning from groff or mandoc, or does
# not carry the project's version.
# Usage: lint-pages.sh VERSION PAGE...
version=$1
shift
status=0
for page in "$@"; do
  name=$(basename "$page")
  report=$( {
    groff -ww -z -man "$page"
    mandoc -T lint "$page"
  } 2>&1)
  if [ -n "$report" ]; then
    printf '%s:\n%s\n' "$name" "$report"
    status=1
  fi
  if ! head -n 1 "$page" | grep -q "^\.TH .* \"peltar-norvdial $version\""; then
    printf '%s: the .TH line does not carry version %s\n' "$name" "$version"
    status=1
  fi
done
exit $status
