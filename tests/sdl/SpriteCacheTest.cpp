#include <gtest/gtest.h>

#include <SDL.h>
#include <zlib.h>

#include <fstream>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <tuple>
#include <iterator>

#include "engine/SpriteRenderer.h"
#include "engine/sdl/SceneRenderer.h"
#include "engine/sdl/SpriteCache.h"
#include "engine/sdl/SvgSprite.h"
#include "tests/sdl/ShootInProcess.h"
#include "tests/sdl/SoftwareSurface.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestEngine.h"

using engine::sdl::SpriteCache;

namespace {

// Soft edges, a gradient and a half-transparent shape: every channel of many pixels differs,
// so a pixel out of place or a channel swapped shows.
const std::string kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40' viewBox='0 0 60 40'>"
    "<defs><linearGradient id='g'><stop offset='0' stop-color='#ff8000'/>"
    "<stop offset='1' stop-color='#2040ff' stop-opacity='0.4'/></linearGradient></defs>"
    "<ellipse cx='30' cy='20' rx='27' ry='17' fill='url(#g)'/>"
    "<circle cx='18' cy='14' r='9' fill='#30c060' fill-opacity='0.6'/></svg>";
const std::string kOtherArt =
    "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'><rect x='5' y='5' width='50' height='30' "
    "fill='#c02080'/></svg>";

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A surface's size, format and pixels row by row (padding left out).
struct Pixels {
    int w = 0, h = 0;
    Uint32 format = 0;
    std::string bytes;
    bool operator==(const Pixels&) const = default;
};
Pixels Take(SDL_Surface* s) {
    Pixels p;
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    p.format = s->format->format;
    for (int y = 0; y < s->h; ++y)
        p.bytes.append(static_cast<const char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                       static_cast<std::size_t>(s->w) * s->format->BytesPerPixel);
    SDL_FreeSurface(s);
    return p;
}

engine::sdl::SvgFacts Facts(const std::string& text) { return engine::sdl::ReadSvgFacts(text); }

// What the rasteriser itself makes, with no cache in between.
Pixels Direct(const std::string& text, int w, int h) {
    return Take(engine::sdl::RasteriseSvg(text, Facts(text), w, h, nullptr));
}

// One run's cache on `folder` asked for `text` at w x h: the pixels, and what it did.
struct CacheRun {
    Pixels pixels;
    SpriteCache::Counts counts;
};
CacheRun Through(const std::filesystem::path& folder, const std::string& text, int w, int h) {
    SpriteCache cache(folder);
    CacheRun r;
    r.pixels = Take(cache.Rasterise(text, Facts(text), w, h, nullptr));
    r.counts = cache.counts();
    return r;
}

TEST(SpriteCache, ALaterRunIsServedTheRasterisersOwnPixels) {
    struct Case {
        const char* name;
        int w, h;
    };
    // The drawn size's aspect may differ from the file's: the rasteriser keeps the file's.
    const std::vector<Case> cases = {{"natural", 60, 40}, {"larger", 192, 128}, {"otherAspect", 64, 96}, {"tiny", 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const Pixels direct = Direct(kArt, c.w, c.h);
        ASSERT_FALSE(direct.bytes.empty());
        const CacheRun cold = Through(dir.path(), kArt, c.w, c.h);
        EXPECT_EQ(cold.counts.written, 1);
        EXPECT_EQ(cold.counts.served, 0);
        const CacheRun warm = Through(dir.path(), kArt, c.w, c.h);
        EXPECT_EQ(warm.counts.served, 1);
        EXPECT_EQ(warm.counts.written, 0);
        EXPECT_TRUE(cold.pixels == direct);
        EXPECT_TRUE(warm.pixels == direct);
        // The size made is told back as the rasteriser tells it.
        int w = c.w, h = c.h;
        SpriteCache cache(dir.path());
        SDL_FreeSurface(cache.Rasterise(kArt, Facts(kArt), w, h, nullptr));
        EXPECT_EQ(w, direct.w);
        EXPECT_EQ(h, direct.h);
    }
}

TEST(SpriteCache, EntriesAreKeptPerContentAndSize) {
    testing_support::TempDir dir;
    SpriteCache cache(dir.path());
    for (const auto& [text, w, h] : {std::tuple{kArt, 60, 40}, {kArt, 120, 80}, {kOtherArt, 60, 40}}) {
        int rw = w, rh = h;
        SDL_FreeSurface(cache.Rasterise(text, Facts(text), rw, rh, nullptr));
        EXPECT_TRUE(std::filesystem::exists(cache.EntryFile(text, w, h)));
    }
    EXPECT_EQ(cache.counts().written, 3);
    EXPECT_NE(cache.EntryFile(kArt, 60, 40), cache.EntryFile(kOtherArt, 60, 40));
    EXPECT_NE(cache.EntryFile(kArt, 60, 40), cache.EntryFile(kArt, 120, 80));
}

TEST(SpriteCache, TheFolderIsKeptUnderItsSizeByDroppingWhatWasUsedLongestAgo) {
    testing_support::TempDir dir;
    const auto entryBytes = [&](int w, int h) {
        SpriteCache probe(dir.path() / "probe");
        SDL_FreeSurface(probe.Rasterise(kArt, Facts(kArt), w, h, nullptr));
        return std::filesystem::file_size(probe.EntryFile(kArt, w, h));
    };
    const std::uintmax_t one = entryBytes(60, 40);
    const std::uintmax_t all = one + entryBytes(61, 40) + entryBytes(62, 40);
    const auto folder = dir.path() / "sprites";
    const auto ago = [](int hours) { return std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours); };
    for (int width : {60, 61}) Through(folder, kArt, width, 40);
    const auto first = SpriteCache(folder).EntryFile(kArt, 60, 40), second = SpriteCache(folder).EntryFile(kArt, 61, 40);
    std::filesystem::last_write_time(first, ago(3));
    std::filesystem::last_write_time(second, ago(2));
    const auto staleTemporary = folder / "x.rgba.tmp-1-1", freshTemporary = folder / "y.rgba.tmp-1-2";
    Write(staleTemporary, "torn");
    std::filesystem::last_write_time(staleTemporary, ago(2));
    Write(freshTemporary, "being written");

    // Room for all three but a byte: the third pushes one out.
    SpriteCache cache(folder, all - 1);
    int w = 60, h = 40;
    SDL_FreeSurface(cache.Rasterise(kArt, Facts(kArt), w, h, nullptr));  // the older, used now
    EXPECT_EQ(cache.counts().served, 1);
    w = 62, h = 40;
    SDL_FreeSurface(cache.Rasterise(kArt, Facts(kArt), w, h, nullptr));
    EXPECT_EQ(cache.counts().written, 1);
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second)) << "used longest ago";
    EXPECT_TRUE(std::filesystem::exists(cache.EntryFile(kArt, 62, 40)));
    EXPECT_FALSE(std::filesystem::exists(staleTemporary));
    EXPECT_TRUE(std::filesystem::exists(freshTemporary));

    // An entry larger than the whole folder may be is not written at all.
    SpriteCache small(dir.path() / "small", one / 2);
    w = 60, h = 40;
    EXPECT_TRUE(Take(small.Rasterise(kArt, Facts(kArt), w, h, nullptr)) == Direct(kArt, 60, 40));
    EXPECT_EQ(small.counts().written, 0);
    EXPECT_FALSE(std::filesystem::exists(small.EntryFile(kArt, 60, 40)));
}

// Sets the four-byte field at `at` and gives the entry a checksum that agrees again, so only
// the field's own check can refuse it.
std::string WithField(std::string entry, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) entry[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    const std::size_t body = entry.size() - 4;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(entry.data()), static_cast<uInt>(body)));
    for (int i = 0; i < 4; ++i) entry[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return entry;
}

TEST(SpriteCache, AnEntryThatIsNotSoundIsRasterisedAgainAndRewritten) {
    // Header: 8 magic bytes, then format version, rasteriser, asked w, h, made w, h, pixel format.
    constexpr std::size_t kVersion = 8, kRasteriser = 12, kAskedW = 16, kMadeW = 24, kMadeH = 28, kFormat = 32,
                          kDigest = 36, kPixels = 68;
    struct Case {
        const char* name;
        std::function<std::string(const std::string& entry, const std::filesystem::path& dir)> damage;
    };
    const std::vector<Case> cases = {
        {"pixelByteFlipped", [](std::string e, auto&) { e[kPixels + 1000] ^= 0x01; return e; }},
        {"headerByteFlipped", [](std::string e, auto&) { e[kMadeW] ^= 0x01; return e; }},
        {"magicWrong", [](std::string e, auto&) { e[0] = 'X'; return e; }},
        {"checksumFlipped", [](std::string e, auto&) { e.back() ^= 0x80; return e; }},
        {"truncatedByOne", [](std::string e, auto&) { return e.substr(0, e.size() - 1); }},
        {"headerOnly", [](std::string e, auto&) { return e.substr(0, kPixels); }},
        {"empty", [](std::string, auto&) { return std::string(); }},
        {"byteAppended", [](std::string e, auto&) { return e + '\0'; }},
        {"otherFormatVersion", [](std::string e, auto&) { return WithField(e, kVersion, SpriteCache::kFormatVersion + 1); }},
        {"otherRasteriser", [](std::string e, auto&) { return WithField(e, kRasteriser, 0x010203); }},
        {"otherAskedSize", [](std::string e, auto&) { return WithField(e, kAskedW, 64); }},
        {"madeLargerThanAsked", [](std::string e, auto&) { return WithField(e, kMadeH, 4000); }},
        {"notFourBytesAPixel", [](std::string e, auto&) { return WithField(e, kFormat, SDL_PIXELFORMAT_RGB565); }},
        // (the version set as it was, for a checksum that agrees)
        {"otherSvgsDigest", [](std::string e, auto&) { e[kDigest + 5] ^= 0x10; return WithField(e, kVersion, SpriteCache::kFormatVersion); }},
        // A sound entry of another sprite under this one's name.
        {"otherSpritesEntry",
         [](std::string, const std::filesystem::path& dir) {
             Through(dir, kOtherArt, 60, 40);
             return Bytes(SpriteCache(dir).EntryFile(kOtherArt, 60, 40));
         }},
        // A sound entry of this sprite at another size under this size's name.
        {"otherSizesEntry",
         [](std::string, const std::filesystem::path& dir) {
             Through(dir, kArt, 61, 40);
             return Bytes(SpriteCache(dir).EntryFile(kArt, 61, 40));
         }},
    };
    const Pixels direct = Direct(kArt, 60, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        ASSERT_EQ(Through(dir.path(), kArt, 60, 40).counts.written, 1);
        const auto file = SpriteCache(dir.path()).EntryFile(kArt, 60, 40);
        const std::string sound = Bytes(file);
        Write(file, c.damage(sound, dir.path()));
        ASSERT_NE(Bytes(file), sound);

        const CacheRun again = Through(dir.path(), kArt, 60, 40);
        EXPECT_TRUE(again.pixels == direct);
        EXPECT_EQ(again.counts.served, 0);
        EXPECT_EQ(again.counts.rejected, 1);
        EXPECT_EQ(again.counts.written, 1);
        EXPECT_EQ(Bytes(file), sound) << "the entry is written again whole";
        const CacheRun next = Through(dir.path(), kArt, 60, 40);
        EXPECT_EQ(next.counts.served, 1);
        EXPECT_TRUE(next.pixels == direct);
    }
}

TEST(SpriteCache, AFolderThatCannotBeWrittenOnlyMeansNoCache) {
    struct Case {
        const char* name;
        // Makes `dir` hold something that stops the cache at `folder`; false to skip the case.
        std::function<bool(const std::filesystem::path& dir, std::filesystem::path& folder)> block;
    };
    std::unique_ptr<testing_support::SmallDisk> disk;
    const std::vector<Case> cases = {
        // A file where the folder would be made: the folder cannot be.
        {"fileInTheWay",
         [](const std::filesystem::path& dir, std::filesystem::path& folder) {
             Write(dir / "cache", "not a folder");
             folder = dir / "cache" / "sprites";
             return true;
         }},
        // A folder where the entry would go: the temporary is written, the rename fails.
        {"folderInTheEntrysPlace",
         [](const std::filesystem::path& dir, std::filesystem::path& folder) {
             folder = dir / "sprites";
             std::filesystem::create_directories(SpriteCache(folder).EntryFile(kArt, 60, 40) / "x");
             return true;
         }},
        {"fullDisk",
         [&disk](const std::filesystem::path&, std::filesystem::path& folder) {
             disk = std::make_unique<testing_support::SmallDisk>(1024 * 1024);
             if (!disk->ok()) return false;
             folder = disk->path() / "sprites";
             std::filesystem::create_directories(folder);
             disk->Fill();
             return true;
         }},
    };
    const Pixels direct = Direct(kArt, 60, 40), other = Direct(kOtherArt, 60, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        std::filesystem::path folder;
        if (!c.block(dir.path(), folder)) {
            std::cout << c.name << " left out: " << disk->skipReason() << "\n";
            continue;
        }
        SpriteCache cache(folder);
        int w = 60, h = 40;
        EXPECT_TRUE(Take(cache.Rasterise(kArt, Facts(kArt), w, h, nullptr)) == direct);
        w = 60, h = 40;
        EXPECT_TRUE(Take(cache.Rasterise(kOtherArt, Facts(kOtherArt), w, h, nullptr)) == other);
        EXPECT_EQ(cache.counts().written, 0);
        EXPECT_EQ(cache.counts().unwritten, 1) << "writes stop at the first that fails";
        // No temporary is left behind.
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
        disk.reset();
    }
}

// The sprites of a scene drawn through the cache.
class CachedSceneTest : public sdl_test::SoftwareSurface {
  protected:
    void Redraw(const std::filesystem::path& folder) {
        engine::sdl::SceneRenderer::Settings s;
        s.spritesDir = dir.path();
        s.effectsDir = dir.path();
        s.spriteCache = std::make_shared<SpriteCache>(folder);
        cache = s.spriteCache;
        scene = std::make_unique<engine::sdl::SceneRenderer>(renderer, s, &text);
        auto e = MakeWithCamera([](engine::Scene& sc) { sc.Create("S").AddComponent<engine::SpriteRenderer>().sprite = "dot"; });
        Draw(*e);
    }
    SDL_Color Centre() const {
        auto* p = static_cast<Uint8*>(surface->pixels) + 200 * surface->pitch + 100 * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::shared_ptr<SpriteCache> cache;
};

TEST_F(CachedSceneTest, AnEditedSpriteIsDrawnAsItIsNowNotAsItWas) {
    testing_support::TempDir data;
    Svg("dot", 100, "#ff0000");
    Redraw(data.path());
    EXPECT_EQ(cache->counts().written, 1);
    EXPECT_GT(Centre().r, 200);
    Redraw(data.path());
    EXPECT_EQ(cache->counts().served, 1);
    EXPECT_GT(Centre().r, 200);

    // The same name, the same size, new bytes.
    Svg("dot", 100, "#0000ff");
    Redraw(data.path());
    EXPECT_EQ(cache->counts().served, 0);
    EXPECT_LT(Centre().r, 50);
    EXPECT_GT(Centre().b, 200);
}

// A level's frame with swaps played, shot as the game shoots it: on a data directory's first
// run, on its second (every sprite read back), and with every kept entry damaged, the picture
// is the one a run without a kept cache makes, to the byte.
TEST(CachedShot, ALevelFrameIsTheSameColdWarmAndWithDamagedEntries) {
    testing_support::TempDir out, data;
    auto shoot = [&](const std::string& name, bool withData) {
        const auto file = out.path() / (name + ".png");
        std::vector<std::string> args = {"--screenshot", file.string(), "--level", "21", "--seed", "4", "--after", "6",
                                         "--moves", "1,1,2,1;3,3,3,4"};
        if (withData) args.insert(args.end(), {"--data-dir", data.path().string()});
        std::string printed;
        EXPECT_EQ(testing_support::ShootInProcess(args, printed), 0) << printed;
        return Bytes(file);
    };
    auto entries = [&] {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data.path() / "cache" / "sprites", ec))
            files.push_back(e.path());
        return files;
    };
    const std::string reference = shoot("scratch", false);
    ASSERT_FALSE(reference.empty());
    EXPECT_EQ(shoot("cold", true), reference);
    const auto kept = entries();
    ASSERT_FALSE(kept.empty());
    std::map<std::filesystem::path, std::string> sound;
    for (const auto& f : kept) sound[f] = Bytes(f);
    EXPECT_EQ(shoot("warm", true), reference);
    for (const auto& f : kept) EXPECT_EQ(Bytes(f), sound[f]) << "a sound entry is read, not written again";

    for (const auto& f : kept) {
        std::string damaged = sound[f];
        damaged[damaged.size() / 2] ^= 0x40;
        Write(f, damaged);
    }
    EXPECT_EQ(shoot("damaged", true), reference);
    for (const auto& f : kept) EXPECT_EQ(Bytes(f), sound[f]) << "a damaged entry is rebuilt";
}

}  // namespace
