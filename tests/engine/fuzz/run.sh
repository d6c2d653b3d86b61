#!/usr/bin/env bash
# Fuzzes the scene reader for a bounded time over the corpus kept here.
#   run.sh [BUILD_DIR]     FUZZ_SECONDS (default 15), CLANGXX (default clang++)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec "$root/tools/fuzz-target" scene_reader_fuzz "${1:-$root/build/fuzz-scene}" "$here/corpus" \
  "${FUZZ_SECONDS:-15}" 8192 \
  "$here/SceneReaderFuzz.cpp" "$root"/engine/*.cpp -lsqlite3 -lcrypto -lcurl -lDetour -lRecast
