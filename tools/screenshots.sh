#!/usr/bin/env bash
# Writes the pictures of the picture tests for people to look at: runs each test
# program given after the folder once in a 1200 x 1000 and once in an 800 x 600
# window, headless and with a throw-away home, into <folder>/<width>x<height>/.
# Usage: screenshots.sh <folder> <test program>...  (cmake --build build --target screenshots)
set -uo pipefail
out="$1"
shift
home="$(mktemp -d /tmp/orvanta-shots-home.XXXXXX)"
trap 'rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
       XDG_RUNTIME_DIR="$home/run"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
failed=()
for size in 1200x1000 800x600; do
  mkdir -p "$out/$size"
  for program in "$@"; do
    echo "== $(basename "$program") at $size"
    if ! ORVANTA_SCREENSHOT_DIR="$out/$size" ORVANTA_SCREENSHOT_SIZE="$size" "$program" --gtest_brief=1; then
      failed+=("$(basename "$program") at $size")
    fi
  done
done
echo "pictures in $out"
if ((${#failed[@]})); then
  printf 'checks failed (the pictures are written all the same): %s\n' "${failed[@]}"
fi
exit 0
