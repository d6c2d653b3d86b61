/*
 * Takes a screenshot by running the app in process, first onto a small disk that has been filled
 * and then onto the same disk with space freed. The first run must fail, say why and leave nothing
 * behind; the second must succeed at the same path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "tests/sdl/ShootInProcess.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEngine.h"

namespace {

// `qandan --screenshot FILE --level 3 --seed 7 --after 0.5` in process, with the data directory
// elsewhere: only the picture goes to the small disk.
int Shoot(const std::filesystem::path& file, std::string& printed) {
    // A new directory for each call, removed on return, so the second shot finds no data from the
    // first.
    testing_support::TempDir data;
    return testing_support::ShootInProcess({"--screenshot", file.string(), "--level", "3", "--seed", "7", "--after",
                                            "0.5", "--data-dir", data.path().string()},
                                           printed);
}

TEST(ShotOnAFullDisk, FailsWithExitCodeOneAndLeavesNoFile) {
    testing_support::SmallDisk disk(8 * 1024 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    disk.Fill();
    const auto file = disk.path() / "level3.png";
    std::string printed;
    EXPECT_EQ(Shoot(file, printed), 1);
    EXPECT_EQ(printed.find("wrote"), std::string::npos) << printed;
    EXPECT_NE(printed.find("cannot write"), std::string::npos) << printed;
    EXPECT_NE(printed.find("No space left on device"), std::string::npos) << printed;
    EXPECT_FALSE(std::filesystem::exists(file));
    // Counting the entries also catches a partial file left under another name, which the check on
    // the target path would miss.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(disk.path())) ++entries;
    EXPECT_EQ(entries, 2u) << "the fillers only, no temporary left";

    disk.Free();
    // Drops the failed run's output, so a failure below shows the second run's alone.
    printed.clear();
    EXPECT_EQ(Shoot(file, printed), 0) << printed;
    EXPECT_GT(engine::files::SizeOf(file), 1000u);
}

}  // namespace
