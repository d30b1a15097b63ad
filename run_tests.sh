#!/usr/bin/env bash
# Installs and builds (setup.sh), then runs every test headless, with a private
# session bus and an unlocked keyring so the secret-store tests use the real one.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh

export BUILD_DIR="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
export ORVANTA_REQUIRE_KEYRING=1
unset DISPLAY WAYLAND_DISPLAY
# The keyring and every file the tests write live in a throw-away home.
TEST_HOME="$(mktemp -d /tmp/orvanta-test-home.XXXXXX)"
trap 'rm -rf "$TEST_HOME"' EXIT
export HOME="$TEST_HOME" XDG_DATA_HOME="$TEST_HOME/.local/share" XDG_CONFIG_HOME="$TEST_HOME/.config" \
       XDG_RUNTIME_DIR="$TEST_HOME/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

dbus-run-session -- bash -c '
  set -euo pipefail
  echo -n "orvanta-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
' ctest-run "$@"
