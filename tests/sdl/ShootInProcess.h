#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/sdl/OffscreenRenderer.h"

namespace testing_support {

// What `qandan ARGS` does for an off-screen shot (`--screenshot FILE --after SECONDS ...`), in
// process, with the game's own off-screen renderer: the exit code, and what it printed.
inline int ShootInProcess(const std::vector<std::string>& args, std::string& printed) {
    std::ostringstream out, err;
    app::ParseResult parsed = app::ParseArgs(args, out, err);
    if (!parsed.options) {
        printed = err.str();
        return parsed.exitCode;
    }
    int code = 0;
    auto game = app::Game::Start(*parsed.options, {}, 1080, 1920, err, code);
    if (!game) {
        printed = err.str();
        return code;
    }
    engine::sdl::OffscreenRenderer picture;
    auto draw = [&picture](engine::Engine& e, const std::filesystem::path& file, std::string& why) {
        if (picture.Capture(e, file)) return true;
        why = picture.Error();
        return false;
    };
    code = app::RunShot(*game, *parsed.options, draw, out, err);
    printed = out.str() + err.str();
    return code;
}

}  // namespace testing_support
