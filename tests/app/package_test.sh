#!/usr/bin/env bash
# Builds the Debian package and the .tar.gz from a build tree, unpacks both into a scratch
# folder (nothing is installed on the machine) and runs the unpacked game from there: its
# version, an off-screen picture, and its content found through the installed layout.
#   package_test.sh BUILD_DIR SCRATCH_DIR VERSION
set -euo pipefail
build=$1 scratch=$2 version=$3
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "package test: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  fail "cpack failed"
fi
deb=$(ls "$scratch"/out/*.deb)
tgz=$(ls "$scratch"/out/*.tar.gz)

# The package's dependencies come from the binaries (the SDL and SQLite libraries they link).
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsqlite3 libfribidi fonts-noto-core; do
  case "$depends" in *"$lib"*) ;; *) fail "the package does not depend on $lib: $depends" ;; esac
done
dpkg-deb -x "$deb" "$scratch/deb"
mkdir -p "$scratch/tgz"
tar -xzf "$tgz" -C "$scratch/tgz"
tgzroot=$(find "$scratch/tgz" -mindepth 1 -maxdepth 1 -type d | head -n 1)
# The archive moves: it must still run from wherever it is put.
mv "$tgzroot" "$scratch/moved"

for root in "$scratch/deb/usr" "$scratch/moved"; do
  game="$root/bin/qandan"
  [ -x "$game" ] || fail "no $game"
  [ -f "$root/share/applications/qandan.desktop" ] || fail "no desktop entry under $root"
  [ -f "$root/share/icons/hicolor/scalable/apps/qandan.svg" ] || fail "no icon under $root"
  "$game" --version | grep -q "^qandan $version (" || fail "$game --version: $("$game" --version)"
  # The content is the installed one, not the source tree's (run from elsewhere, too).
  checked=$(cd / && "$game" --check-content 2>&1) || fail "$game --check-content: $checked"
  case "$checked" in *"$root/share/qandan/content"*) ;; *) fail "$game read other content: $checked" ;; esac
  (cd / && "$game" --screenshot "$scratch/shot.png" --level 1 --seed 1 --after 0.5 >/dev/null) || fail "$game --screenshot"
  [ -s "$scratch/shot.png" ] || fail "$game wrote no picture"
  rm -f "$scratch/shot.png"
  "$root/bin/autoplay" --level 1 --seeds 1 --policy hint >/dev/null || fail "$root/bin/autoplay"
done
echo "1 passed, 0 failed"
