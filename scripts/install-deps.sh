#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the test suite)
# needs, skipping what is already there.
set -euo pipefail
build_packages=(g++ cmake make pkg-config libncurses-dev libtelnet-dev libvterm-dev libcairo2-dev
                fonts-dejavu-core)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev tmux socat cups cups-client
               cups-bsd poppler-utils ghostscript lrzsz nomarch arc clang
               libclang-rt-14-dev picocom vttest inetutils-telnetd vim-tiny procps
               groff-base mandoc dpkg-dev file lintian)
wanted=("${build_packages[@]}")
if [[ "${1:-}" == test ]]; then
  wanted+=("${test_packages[@]}")
fi
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi
