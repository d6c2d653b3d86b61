#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/MidiFile.h"
#include "engine/SceneFile.h"
#include "tests/support/MidiBytes.h"

using engine::MidiFile;
using testing_support::MidiFileBytes;
using testing_support::MidiTrack;

namespace {

// Two tracks, a tempo change half-way and running status: what a sequencer exports.
std::string TwoTrackPiece() {
    MidiTrack tempo;
    tempo.Tempo(0, 500000);     // 120 a minute: a quarter is 0.5 s
    tempo.Tempo(960, 1000000);  // after two quarters (1 s), 60 a minute
    tempo.End(480);             // one more quarter: the piece ends at 2 s
    MidiTrack tune;
    tune.Event(0, {0xc0, 15});
    tune.Event(0, {0x90, 62, 90});
    tune.Event(480, {64, 80});  // running status: another note-on
    tune.Event(480, {62, 0});   // a note-on of velocity 0 ends the first note
    tune.Event(240, {0x80, 64, 0});
    tune.End(0);
    return MidiFileBytes({tempo, tune});
}

TEST(MidiFile, MergesTracksInTimeThroughTheTempoMap) {
    MidiFile m = MidiFile::Parse(TwoTrackPiece());
    EXPECT_EQ(m.error, "");
    ASSERT_EQ(m.events.size(), 5u);
    const double times[] = {0, 0, 0.5, 1.0, 1.5};  // the last is a quarter at the slower tempo
    const int statuses[] = {0xc0, 0x90, 0x90, 0x90, 0x80};
    for (std::size_t i = 0; i < m.events.size(); ++i) {
        EXPECT_NEAR(m.events[i].time, times[i], 1e-9) << i;
        EXPECT_EQ(m.events[i].status, statuses[i]) << i;
    }
    EXPECT_EQ(m.events[2].data1, 64);
    EXPECT_EQ(m.events[0].data1, 15);
    EXPECT_NEAR(m.length, 2.0, 1e-9);  // the tempo track's end, past the last note
}

TEST(MidiFile, BadFilesAreReportedAndKeepWhatCameBefore) {
    const std::string good = TwoTrackPiece();
    MidiTrack badStatus;  // data byte with no running status to lean on
    badStatus.Event(0, {0x40, 0x40});
    MidiTrack longVlq;  // a delta time longer than four bytes
    longVlq.Event(0, {0x90, 60, 100});
    longVlq.bytes += std::string("\xff\xff\xff\xff\x7f", 5);
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t events;  // kept
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"not midi", "RIFF....WAVEfmt ", 0},
        {"header cut", good.substr(0, 10), 0},
        {"track cut short", good.substr(0, good.size() - 5), 0},
        {"format 2", MidiFileBytes({MidiTrack{}}, 480, 2), 0},
        {"data without status", MidiFileBytes({badStatus}), 0},
        {"endless delta", MidiFileBytes({longVlq}), 1},
    };
    for (const Case& c : cases) {
        MidiFile m = MidiFile::Parse(c.bytes);
        EXPECT_NE(m.error, "") << c.what;
        EXPECT_EQ(m.events.size(), c.events) << c.what;
    }
}

// Music is declared in sounds/*.json and read from the music folder, and only from there.
TEST(MidiFile, ContentPiecesComeFromTheMusicFolderOnly) {
    const std::filesystem::path root =
        std::filesystem::path(std::getenv("QANDAN_TEST_TMP") ? std::getenv("QANDAN_TEST_TMP") : "/tmp") /
        "midi-content";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "music");
    std::filesystem::create_directories(root / "sounds");
    std::ofstream(root / "music" / "tune.mid", std::ios::binary) << TwoTrackPiece();
    std::ofstream(root / "outside.mid", std::ios::binary) << TwoTrackPiece();
    std::ofstream(root / "sounds" / "music.json") << R"({"clips": [
        {"name": "tune", "music": "tune.mid", "gain": -6},
        {"name": "escape", "music": "../outside.mid"},
        {"name": "absolute", "music": ")" << (root / "outside.mid").string()
                                                  << R"("},
        {"name": "wrong kind", "music": "tune.wav"},
        {"name": "missing", "music": "nowhere.mid"},
        {"name": "loud", "music": "tune.mid", "gain": 400}]})";
    engine::Engine::Settings s;
    s.contentDir = root;
    s.logEcho = false;
    engine::Engine e(s);
    auto& content = engine::SceneContent::Of(e);
    auto tune = content.Sound("tune");
    ASSERT_TRUE(tune && tune->music);
    EXPECT_NEAR(tune->length, 2.0f, 1e-5f);
    EXPECT_NEAR(tune->gain, 0.501f, 0.001f);
    for (const char* refused : {"escape", "absolute", "wrong kind", "missing"}) {
        auto c = content.Sound(refused);
        EXPECT_TRUE(!c || !c->music) << refused;
    }
    ASSERT_TRUE(content.Sound("loud"));
    EXPECT_FLOAT_EQ(content.Sound("loud")->gain, 1.0f);
    std::vector<std::string> pointers;
    for (const auto& err : content.errors()) pointers.push_back(err.pointer);
    for (const char* p : {"/clips/1/music", "/clips/2/music", "/clips/3/music", "/clips/5/gain"})
        EXPECT_NE(std::find(pointers.begin(), pointers.end(), p), pointers.end()) << p;
    EXPECT_EQ(content.errors().size(), 5u);  // and the missing file, named by its path
}

}  // namespace
