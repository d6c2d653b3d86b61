/*
 * Checks the file that PublishedSink keeps on disk, both when it reaches its size limit and when
 * the disk is full. The tests send design events numbered n:1, n:2 and onwards, then read the
 * numbers back with Numbers, so a lost or reordered line shows as a break in the count. Each test
 * has an engine with a data directory of its own.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analytics/published/PublishedSdk.h"
#include "analytics/published/PublishedSink.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEngine.h"

using published::PublishedSdk;
using published::PublishedSink;

namespace {

// The file's lines, each of which must be a whole JSON object; the numbers of the design
// events they carry ("n:17" gives 17).
std::vector<int> Numbers(const std::filesystem::path& file) {
    std::vector<int> out;
    const std::string text = engine::files::ReadText(file).value_or("");
    EXPECT_TRUE(text.empty() || text.back() == '\n') << file << " ends in a torn line";
    std::size_t from = 0;
    while (from < text.size()) {
        // With no line feed left, end is npos; substr then takes the rest of the text and the next
        // step ends the loop.
        const std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        // Exceptions are switched off, so a torn line fails the check below and the remaining
        // lines are still read.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << "not a whole line: " << line;
        if (!j.is_object()) continue;
        const std::string id = j.value("eventId", "");
        // Conversion stops at the first non-digit, so a padded id such as "n:4:xxx" still gives 4.
        // Ids of another form give -1.
        out.push_back(id.rfind("n:", 0) == 0 ? std::stoi(id.substr(2)) : -1);
    }
    return out;
}

std::unique_ptr<engine::Engine> EngineOn(const std::filesystem::path& dataDir) {
    engine::Engine::Settings s = testing_support::Quiet();
    s.dataDir = dataDir;
    return std::make_unique<engine::Engine>(s);
}

TEST(PublishedFile, IsRotatedAtItsLimitKeepingOnePreviousFile) {
    testing_support::TempDir dir;
    auto e = EngineOn(dir.path());
    PublishedSink& sink = PublishedSink::Of(*e);
    // This is set before the first event and is small enough for 300 lines to rotate the file more
    // than once.
    sink.rotateAtBytes = 2000;
    for (int n = 1; n <= 300; ++n) PublishedSdk::Design(*e, "n:" + std::to_string(n));

    const auto file = dir.path() / PublishedSink::kFileName,
               previous = dir.path() / PublishedSink::kPreviousFileName;
    EXPECT_LE(engine::files::SizeOf(file), 2000u);
    EXPECT_LE(engine::files::SizeOf(previous), 2000u);
    EXPECT_GT(engine::files::SizeOf(previous), 1000u) << "the previous file is a whole one";
    // The newest events, in order and without a gap, across the two files.
    std::vector<int> seen = Numbers(previous);
    const std::vector<int> current = Numbers(file);
    seen.insert(seen.end(), current.begin(), current.end());
    // This also makes seen non-empty, which back() needs.
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(seen.back(), 300);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[i - 1] + 1);
    int files = 0;
    // Counting by prefix would reveal a third file left behind by repeated rotation.
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir.path()))
        files += f.path().filename().string().starts_with("published_analytics") ? 1 : 0;
    EXPECT_EQ(files, 2);
    EXPECT_EQ(e->log.Count("published analytics"), 0);
}

TEST(PublishedFile, AFullDiskLeavesWholeLinesAndIsSaidOnce) {
    testing_support::SmallDisk disk(256 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    auto e = EngineOn(disk.path() / "data");
    e->prefs.Close();  // the store is not what this test fills
    for (int n = 1; n <= 3; ++n) PublishedSdk::Design(*e, "n:" + std::to_string(n));
    disk.LeaveFree(700);
    // The 57 padded lines take over 5000 bytes, far more than the 700 left.
    for (int n = 4; n <= 60; ++n)
        PublishedSdk::Design(*e, "n:" + std::to_string(n) + ":" + std::string(90, 'x'));
    const auto file = disk.path() / "data" / PublishedSink::kFileName;
    const std::vector<int> kept = Numbers(file);
    EXPECT_LT(kept.size(), 60u);
    // Many writes fail, but the log gets a single message.
    EXPECT_EQ(e->log.Count("events cannot be written to " + file.string()), 1);
    EXPECT_EQ(PublishedSink::Of(*e).events().size(), 60u) << "the events themselves go on";

    disk.Free();
    // Recovery is noticed by the next event that is written, not by the freeing of space itself.
    PublishedSdk::Design(*e, "n:61");
    EXPECT_EQ(e->log.Count("is written again"), 1);
    EXPECT_EQ(Numbers(file).back(), 61);
}

}  // namespace
