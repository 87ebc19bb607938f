#!/usr/bin/env bash
# Installs what building, running and testing Ordexa needs on Debian 12, and nothing that is
# already there. Safe to run again; needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config lld
    qt6-base-dev qt6-svg-dev libqcustomplot-dev libgl-dev
    libmuparser-dev libpugixml-dev libasio-dev libeigen3-dev libpng-dev libftdi1-dev libtbb-dev libhdf5-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    locales
    clang libclang-rt-14-dev
    # the Python module (built when these are there) and its tests
    pybind11-dev python3-dev python3-numpy
    # independent readers that the format tests check our numbers against
    python3-igor libxy-bin python3-h5py
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number-text tests run once more under a comma-decimal locale to prove that nothing reads or
# writes numbers through the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "install-deps: generating de_DE.UTF-8"
    if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    fi
    as_root locale-gen >/dev/null
fi
