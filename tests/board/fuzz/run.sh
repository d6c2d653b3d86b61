#!/usr/bin/env bash
# Fuzzes the level file reader for a bounded time over the corpus kept here.
#   run.sh [BUILD_DIR]     FUZZ_SECONDS (default 15), CLANGXX (default clang++)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec "$root/tools/fuzz-target" level_reader_fuzz "${1:-$root/build/fuzz-board}" "$here/corpus" \
  "${FUZZ_SECONDS:-15}" 8192 \
  "$here/LevelReaderFuzz.cpp" "$root/board/LevelFile.cpp" "$root/board/PieceTypeNames.cpp"
