#!/usr/bin/env bash
# Fuzzes the event-list reader for a bounded time over the corpus kept here.
#   run.sh [BUILD_DIR]     FUZZ_SECONDS (default 20), CLANGXX (default clang++)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec "$root/tools/fuzz-target" deserialize_list_fuzz "${1:-$root/build/fuzz}" "$here/corpus" \
  "${FUZZ_SECONDS:-20}" 65536 \
  "$here/DeserializeListFuzz.cpp" "$root/analytics/OGA_UtilitySDK.cpp" "$root/analytics/OGA_Parameters.cpp" \
  "$root/analytics/OGA_Invariant.cpp" "$root/analytics/OGA_Timestamp.cpp"
