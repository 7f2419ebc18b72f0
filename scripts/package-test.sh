#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a throwaway folder and runs what
# it holds: the three programs' --version, helplib test on the help library,
# the manual pages, the copyright file and the changelogs, and peltar's F1
# help from an empty folder; lintian, where it is installed, must find
# nothing wrong with the copyright file or the changelogs.
# Usage: package-test.sh [BUILD-DIR]   (default: build-package, configured here)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-package}
if [[ ! -f "$build/CPackConfig.cmake" ]]; then
  cmake -S "$top" -B "$build" -DOFFICE_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" \
  --target peltar norvdial helplib help_library manual_pages package_docs >/dev/null

work=$(mktemp -d)
socket="package-test-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package-test: $*" >&2
  exit 1
}

if ! (cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
deb=$(ls "$work"/out/*.deb)
echo "package-test: built $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *libncursesw* ]] || fail "Depends lacks the ncursesw runtime: $depends"
[[ "$depends" == *libcairo2* ]] || fail "Depends lacks the cairo runtime: $depends"
[[ "$(dpkg-deb -f "$deb" Recommends)" == *cups-client* ]] || fail "no cups-client recommendation"
[[ "$(dpkg-deb -f "$deb" Recommends)" == *fonts-dejavu-core* ]] || fail "no font recommendation"

root="$work/root"
dpkg -x "$deb" "$root"
for program in peltar norvdial helplib; do
  [[ -x "$root/usr/bin/$program" ]] || fail "usr/bin/$program missing"
  "$root/usr/bin/$program" --version </dev/null | grep -q "^$program [0-9]" ||
    fail "$program --version"
  "$root/usr/bin/$program" --version </dev/null | grep -q "MIT licence" ||
    fail "$program --version does not name the licence"
  "$root/usr/bin/$program" --help </dev/null >/dev/null || fail "$program --help"
  page="$root/usr/share/man/man1/$program.1.gz"
  [[ -f "$page" ]] || fail "manual page $program.1.gz missing"
  [[ -z "$(zcat "$page" | groff -ww -z -man 2>&1)" ]] || fail "$program.1 does not render cleanly"
done
doc="$root/usr/share/doc/peltar-norvdial"
[[ "$(tail -n +3 "$doc/copyright")" == "$(cat "$top/LICENSE")" ]] ||
  fail "the copyright file is not LICENSE"
version=$(dpkg-deb -f "$deb" Version)
zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -qF "peltar-norvdial ($version) " ||
  fail "changelog.Debian.gz does not begin with version $version"
cmp -s <(zcat "$doc/changelog.gz") "$top/CHANGELOG.md" || fail "changelog.gz is not CHANGELOG.md"
if command -v lintian >/dev/null; then
  # A first upload to Debian closes its request-for-packaging bug; a package
  # made outside the archive has none to close.
  lintian --tag-display-limit 0 --suppress-tags initial-upload-closes-no-bugs "$deb" \
    >"$work/lintian.log" 2>&1 || true
  if grep -E "copyright|changelog" "$work/lintian.log" >&2; then
    fail "lintian finds fault with the copyright file or a changelog"
  fi
fi
library="$root/usr/share/peltar/NORVENLB.HLP"
"$root/usr/bin/helplib" test "$library" >/dev/null || fail "helplib test $library"

# F1 in the unpacked peltar, started from an empty folder, shows its help.
mkdir "$work/empty"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work/empty" \
  env TERM=tmux-256color LANG=C.UTF-8 "$root/usr/bin/peltar" L
wait_for() {
  for _ in $(seq 200); do
    tmux -L "$socket" capture-pane -p -t 0 2>/dev/null | grep -q "$1" && return 0
    sleep 0.05
  done
  return 1
}
wait_for "Main Menu" || fail "peltar did not start"
tmux -L "$socket" send-keys -t 0 F1
wait_for "MAINLABL" || fail "F1 showed no help from the installed library"
echo "package-test: all well"
