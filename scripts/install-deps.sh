#!/bin/sh
# Installs the Debian packages the build, the tests and the run need.
# Idempotent: asks apt only for what is missing, and refreshes the package
# lists only when something is.
set -eu

PACKAGES="
build-essential
cmake
pkg-config
liballegro4-dev
googletest
libgtest-dev
libbenchmark-dev
qt6-base-dev
fonts-wqy-zenhei
clang
libclang-rt-14-dev
xvfb
xauth
xdotool
imagemagick
x11-utils
python3
valgrind
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
