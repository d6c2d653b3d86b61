#!/usr/bin/env bash
# Builds the level file reader's fuzz target with clang and libFuzzer and runs it for a
# bounded time over the corpus kept here. Quiet on success; on a finding it prints the
# fuzzer's report and leaves the input that failed in the build folder.
#   run.sh [BUILD_DIR]     FUZZ_SECONDS (default 15), CLANGXX (default clang++)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=${1:-$root/build/fuzz-board}
seconds=${FUZZ_SECONDS:-15}
cxx=${CLANGXX:-clang++}
mkdir -p "$out"

sources=(
  "$here/LevelReaderFuzz.cpp"
  "$root/board/LevelFile.cpp"
  "$root/board/PieceTypeNames.cpp"
)
binary="$out/level_reader_fuzz"
if ! "$cxx" -std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=undefined -I"$root" "${sources[@]}" -o "$binary" >"$out/build.log" 2>&1; then
  if grep -q -e 'libclang_rt.fuzzer' -e 'cannot find' "$out/build.log"; then
    echo "fuzz: the libFuzzer runtime is not installed; skipped" >&2
    exit 77
  fi
  cat "$out/build.log" >&2
  exit 1
fi

# New inputs go to a scratch folder, so the committed corpus stays as it is.
scratch=$(mktemp -d "$out/corpus.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$out/" "$scratch" "$here/corpus" >"$out/fuzz.log" 2>&1; then
  tail -n 60 "$out/fuzz.log" >&2
  exit 1
fi
