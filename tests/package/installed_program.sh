#!/usr/bin/env bash
# The program installed into a folder of its own, then moved: its files in the standard
# places, the desktop entry and metainfo valid, and the installed program starting from
# there with its library found beside it, not in the build tree.
#   installed_program.sh <build folder> <version>
set -euo pipefail
build="$1" version="$2"
app=com.orvanta.Orvanta
work="$(mktemp -d /tmp/orvanta-install.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/installed" --component program >/dev/null
cmake --install "$build" --prefix "$work/installed" --component fake-display >/dev/null
mv "$work/installed" "$work/moved"
prefix="$work/moved"

for file in bin/Orvanta bin/orvanta-cli bin/fake-display share/applications/$app.desktop share/metainfo/$app.metainfo.xml; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon is not a $size x $size picture"
done
for name in App AppCore; do
  library="$(find "$prefix" -name lib$name.so.1)"
  case "$library" in "$prefix"/lib*/orvanta/lib$name.so.1) ;; *) fail "lib$name.so.1 not in lib/orvanta: '$library'" ;; esac
  [ -z "$(find "$prefix" -name lib$name.so)" ] || fail "the development link of lib$name is installed"
done

desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null || fail "metainfo"
desktop="$prefix/share/applications/$app.desktop"
grep -qx "Exec=Orvanta" "$desktop" && grep -qx "Icon=$app" "$desktop" || fail "Exec or Icon of the entry"
# The table's 13 languages: English as the plain key, the 12 others translated.
for key in Comment GenericName; do
  grep -q "^$key=" "$desktop" && [ "$(grep -c "^$key\[" "$desktop")" -eq 12 ] || fail "$key is not in 13 languages"
done
grep -qx "Comment\[de\]=Rotierende LED-Displays über WLAN steuern" "$desktop" || fail "German comment"

# The library is found beside the program; nothing leads back to the build tree.
runpath="$(readelf -d "$prefix/bin/Orvanta" | grep -E 'RUNPATH|RPATH')"
case "$runpath" in *'$ORIGIN'*) ;; *) fail "no \$ORIGIN in the run path: $runpath" ;; esac
case "$runpath" in *"$(cd "$build" && pwd)"*) fail "the run path names the build tree: $runpath" ;; esac
for name in App AppCore; do
  env -u LD_LIBRARY_PATH ldd "$prefix/bin/Orvanta" | grep -q "lib$name.so.1 => $prefix/" || fail "lib$name is not taken from the prefix"
done
# App finds AppCore by itself too (what the package's dependency scan follows).
env -u LD_LIBRARY_PATH ldd "$prefix"/lib*/orvanta/libApp.so.1 | grep -q "libAppCore.so.1 => $prefix/" ||
  fail "libApp does not find libAppCore beside it"

[ "$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/Orvanta" --version)" = "Orvanta $version" ] || fail "--version"
started="$(env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen ORVANTA_DATA_DIR="$work/data" \
           timeout 60 "$prefix/bin/Orvanta" --quit-after-start </dev/null)" || fail "the installed program did not start"
[ "$started" = "Home shown" ] || fail "Home was not shown: $started"
"$prefix/bin/fake-display" --help >/dev/null || fail "fake-display --help"
# The command-line program: the core library from the prefix, no screens library and no Qt
# Widgets, and it answers without a window system.
cli_libs="$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/orvanta-cli")"
echo "$cli_libs" | grep -q "libAppCore.so.1 => $prefix/" || fail "orvanta-cli: libAppCore is not taken from the prefix"
! echo "$cli_libs" | grep -qE "libApp\.so|libQt6Widgets" || fail "orvanta-cli loads the screens or Qt Widgets"
[ "$(env -u DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/orvanta-cli" --version)" = "orvanta-cli $version" ] || fail "orvanta-cli --version"
echo "installed program: files, desktop entry, metainfo and start all good"
