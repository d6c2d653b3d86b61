// The level file reader under libFuzzer: any text, read for a few level numbers, must neither
// crash nor hang, and what it reads must write out as a line that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "board/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int level : {1, 7, 12, -3}) {
        game::LevelProperties read;
        std::vector<std::string> problems;
        if (!game::LevelFile::Read(text, level, read, &problems)) continue;
        read.levelNumber = level;
        const std::string line = game::LevelFile::FormatLine(read);
        game::LevelProperties again;
        game::LevelFile::Read(line, level, again);
        again.levelNumber = level;
        if (game::LevelFile::FormatLine(again) != line) std::abort();
    }
    return 0;
}
