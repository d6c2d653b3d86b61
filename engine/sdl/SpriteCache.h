#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/sdl/SvgSprite.h"

struct SDL_Surface;

namespace engine::sdl {

// Rasterised sprites kept on disk between runs, so a second launch draws its first frame
// without rasterising SVG again. One file per (sprite file's bytes, size asked for):
//   <folder>/<first 32 hex digits of the SHA-256 of the SVG>-<w>x<h>.rgba
// holding a small header (format version, the rasteriser's version, the sizes asked for and
// made, the pixel format, the whole SHA-256) and the pixels, with a CRC-32 of both. Editing a
// sprite changes its bytes and so its entries; a new rasteriser changes the version.
//
// An entry is used only when every field and the checksum agree; otherwise (damaged,
// truncated, of another version or size) the sprite is rasterised and the entry rewritten.
// Entries are written to a temporary file and renamed, never synced: a torn one fails its
// checksum and is rebuilt. A folder that cannot be made or written (read-only, full disk)
// only means no cache: the picture is the same, and writes stop for the rest of the run.
// The folder is kept under a size: an entry read is marked used (its time set to now), and
// when a write finds the folder over the size, the entries used longest ago go first.
class SpriteCache {
  public:
    // Entries in `folder`, made when the first entry is written.
    explicit SpriteCache(std::filesystem::path folder, std::uintmax_t maxBytes = kMaxBytes);

    // The cache of a data directory (<dataDir>/cache/sprites); none without one.
    static std::shared_ptr<SpriteCache> ForDataDir(const std::filesystem::path& dataDir);

    // What RasteriseSvg(text, facts, w, h, note) gives: the same size in `w` and `h`, the same
    // pixels in the same format. A sprite made smaller than asked (to bound its time) is not
    // kept: that size depends on how fast this run was.
    SDL_Surface* Rasterise(const std::string& text, const SvgFacts& facts, int& w, int& h, std::string* note);

    // The entry's file for these SVG bytes at this size.
    std::filesystem::path EntryFile(const std::string& text, int w, int h) const;
    const std::filesystem::path& folder() const { return folder_; }

    // What this run did with its entries.
    struct Counts {
        int served = 0;    // read back, sound
        int rejected = 0;  // there, but damaged or out of date: rasterised again
        int written = 0;
        int unwritten = 0;  // a write that failed (and every one after it was skipped)
        int pruned = 0;     // entries removed to keep the folder under its size
    };
    const Counts& counts() const { return counts_; }

    // The entries' format; an entry of another is rebuilt.
    static constexpr std::uint32_t kFormatVersion = 1;
    // The folder's size, kept to it at each write: the first screens at 1080 x 1920 (the intro,
    // the main page and a level) take about 70 MB.
    static constexpr std::uintmax_t kMaxBytes = 256u << 20;

  private:
    enum class Read { Missing, Rejected, Served };
    Read Load(const std::filesystem::path& file, const std::string& digest, int w, int h, SDL_Surface*& out) const;
    void Store(const std::filesystem::path& file, const std::string& digest, int askedW, int askedH,
               SDL_Surface* surface);
    // Removes the entries used longest ago (and temporaries left by a run that stopped) until
    // the folder and `adding` more bytes fit in maxBytes_.
    void Prune(std::uintmax_t adding);

    std::filesystem::path folder_;
    std::uintmax_t maxBytes_;
    std::uintmax_t sizeKnown_ = 0;  // the folder's size as this run last counted and wrote it
    bool sized_ = false;
    bool writable_ = true;
    Counts counts_;
};

}  // namespace engine::sdl
