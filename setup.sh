#!/usr/bin/env bash
# Installs the Debian packages the project needs and builds it. Safe to re-run.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-translations-l10n
  qtkeychain-qt6-dev
  libmpv-dev libserialport-dev libsqlite3-dev
  googletest libgtest-dev libgmock-dev
  ffmpeg socat gnome-keyring dbus dbus-x11 libsecret-tools
  xvfb xauth fonts-wqy-microhei fonts-tlwg-loma-otf
  util-linux iproute2
  dpkg-dev file appstream desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# BUILD_DIR, BUILD_TYPE and CMAKE_ARGS (extra options, e.g. "-DORVANTA_SANITIZE=ON") may be set.
BUILD_DIR="${BUILD_DIR:-build}"
read -r -a EXTRA_CMAKE_ARGS <<< "${CMAKE_ARGS:-}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${EXTRA_CMAKE_ARGS[@]}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
