#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks need.
# Idempotent and quiet: apt is only asked when something is missing.
#
#   scripts/deps.sh          the program, its tests and its benchmarks
#   scripts/deps.sh --fuzz   and clang with libFuzzer and the LLVM coverage tools (scripts/fuzz)
#   scripts/deps.sh --x11    and an X server with the tools that drive it (bench/capture_cpu.sh)
set -euo pipefail

NOVERASCOPE_PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-connectivity-dev
    qt6-multimedia-dev qt6-svg-dev libqt6svg6 libgl-dev
    libhidapi-dev libusb-1.0-0-dev libbluetooth-dev pulseaudio
    dbus-daemon python3 python3-dbusmock
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core locales
    desktop-file-utils shared-mime-info poppler-utils
)
case "${1:-}" in
--fuzz) NOVERASCOPE_PACKAGES+=(clang libclang-rt-dev llvm) ;;
--x11) NOVERASCOPE_PACKAGES+=(xvfb xdotool imagemagick libx11-dev libxfixes-dev) ;;
esac

missing=()
for p in "${NOVERASCOPE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
