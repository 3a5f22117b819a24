#!/usr/bin/env bash
# Installs every package the build, the tests and the tools need on Debian 12, and any package
# named on the command line (scripts/build-fuzz.sh adds clang's).
# Runs apt-get as root, or through sudo; does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxtst-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxcomposite-dev zlib1g-dev libpng-dev libjpeg-dev
    libflatbuffers-dev flatbuffers-compiler libtomlplusplus-dev libspdlog-dev libfmt-dev
    librubberband-dev
    fonts-roboto-unhinted
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth matchbox-window-manager
    ardour
)
packages+=("$@")

# npm fetches the Raleway fonts; machines that come with Node.js have it already.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        as_root=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/fetch-fonts.sh"
