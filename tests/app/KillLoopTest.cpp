/*
 * Runs the game in a forked child, kills it with SIGKILL at a random moment, and reads its store
 * back in the parent to see that finished wins are kept. One temporary directory serves the whole
 * run, so progress builds up from child to child and each result is compared with the one before.
 * A pipe carries one byte after the child's first win, which starts the parent's random delay. The
 * parent opens the store after reaping the child, so the two do not hold it together.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "analytics/published/PublishedSink.h"
#include "app/GameApp.h"
#include "board/LevelManager.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "shell/PrefKeys.h"
#include "tests/support/TestEngine.h"

namespace {

// How many kills: 20 here; the soak (./dev soak) asks for 500 through QANDAN_KILL_CYCLES.
int Cycles() {
    const char* n = std::getenv("QANDAN_KILL_CYCLES");
    // Unset or empty gives 20. atoi turns text that is no number into 0, which max raises to 1, so
    // "abc", "0" and "-5" each run one cycle.
    return n && *n ? std::max(1, std::atoi(n)) : 20;
}

// The child plays the real level scene on the store and wins level after level, as fast as it
// can, until it is killed: each win is the level controller's own (coins, a star and the next
// level written in one frame, with their analytics events) and a new level scene after it.
[[noreturn]] void WinForever(const std::filesystem::path& dataDir, int readyFd) {
    engine::Engine::Settings s = testing_support::Quiet();
    s.dataDir = dataDir;
    s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    s.instantMotion = true;
    engine::Engine e(s);
    app::RegisterScenes(e);
    for (int win = 0;; ++win) {
        e.LoadSceneNow("Match3");
        game::LevelManager* lm = e.FindObjectOfType<game::LevelManager>(true);
        // _exit skips the test program's exit handlers, which belong to the parent. It also closes
        // the pipe, so a parent still waiting reads end of file.
        if (!lm) ::_exit(3);
        lm->SaveProgress();
        for (int f = 0; f < 3; ++f) e.Frame(1.0 / 120);
        if (win == 0) {
            const char c = 1;
            // Sent after the frames of the first win, because the parent expects that win in the
            // store even when the delay is 0.
            if (::write(readyFd, &c, 1) != 1) ::_exit(4);
            ::close(readyFd);
        }
    }
}

struct Reopened {
    int finalLevel = 0, stars = 0, coins = 0;
    int problems = 0;
    std::string firstProblem;
};

Reopened Reopen(const std::filesystem::path& dataDir) {
    engine::Log log;
    log.SetEcho(false);
    Reopened r;
    {
        // The inner scope closes the store before the log is read, so trouble reported while
        // closing counts too.
        engine::Prefs p(log);
        if (!p.Open(dataDir / "prefs.sqlite")) ++r.problems;
        r.finalLevel = p.GetInt(game::PrefKeys::FinalLevel, 1);
        r.stars = p.GetInt(game::PrefKeys::Stars, 0);
        r.coins = p.GetInt(game::PrefKeys::Coins, 0);
    }
    for (const auto& line : log.Recent())
        if (line.kind != engine::Log::Kind::Log) {
            if (r.firstProblem.empty()) r.firstProblem = line.message;
            ++r.problems;
        }
    return r;
}

// Every line of the published events file is a whole JSON object.
int TornLines(const std::filesystem::path& file) {
    const std::string text = engine::files::ReadText(file).value_or("");
    // Text after the last newline is one torn line, and the loop stops there without parsing it,
    // so it is not counted twice: a whole object, a newline and then half an object give 1.
    int torn = text.empty() || text.back() == '\n' ? 0 : 1;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        if (end == std::string::npos) break;
        if (!nlohmann::json::parse(text.substr(from, end - from), nullptr, false).is_object()) ++torn;
        from = end + 1;
    }
    return torn;
}

TEST(KillLoop, NothingEarnedIsLostWhenTheGameIsKilledDuringWins) {
    testing_support::TempDir dir;
    const int cycles = Cycles();
    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delayUs(0, 40'000);
    Reopened last;
    long peakKb = 0;
    int survived = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const int delay = delayUs(rng);
        SCOPED_TRACE("cycle " + std::to_string(cycle) + ", killed " + std::to_string(delay) +
                     " us after a win");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            WinForever(dir.path(), ready[1]);
        }
        ::close(ready[1]);
        char c = 0;
        // The parent's write end is closed by now, so a child that stops early makes this read
        // return 0 instead of blocking.
        const bool started = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        // Waiting comes before reopening: once the child is reaped, its files are closed and its
        // peak memory is known.
        ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
        peakKb = std::max(peakKb, usage.ru_maxrss);
        // Checked after the kill and the wait, so a failed start does not leave a child running or
        // unreaped.
        ASSERT_TRUE(started) << "the child stopped before its first win (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        const Reopened now = Reopen(dir.path());
        EXPECT_EQ(now.problems, 0) << now.firstProblem;
        // A win writes its star and the next level in one frame: they agree after any kill.
        EXPECT_EQ(now.stars, now.finalLevel - 1);
        EXPECT_GE(now.finalLevel, last.finalLevel + 1) << "the win before the kill was lost";
        EXPECT_GE(now.coins, last.coins);
        EXPECT_EQ(TornLines(dir.path() / published::PublishedSink::kFileName), 0);
        // Counts the store checks alone; a lost win or a torn event line fails the test without
        // lowering this number.
        if (now.problems == 0 && now.stars == now.finalLevel - 1) ++survived;
        last = now;
    }
    int leftovers = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
        leftovers += f.path().filename().string().find(".tmp-") != std::string::npos;
    std::printf(
        "kill loop: %d of %d cycles survived clean; %d wins kept; %d temporary files left by kills; child "
        "peak resident %.1f MB\n",
        survived, cycles, last.stars, leftovers, static_cast<double>(peakKb) / 1024.0);
    RecordProperty("cycles", cycles);
    RecordProperty("survived", survived);
    RecordProperty("wins", last.stars);
    RecordProperty("peak_kb", static_cast<int>(peakKb));
}

}  // namespace
