/*
 * Serves rasterised SVG sprites from disk, and makes and stores them when no sound entry exists.
 * Rasterise hashes the SVG text, derives the file name from that hash and the size asked for, and
 * tries Load. Anything but a full match falls through to RasteriseSvg, and Store then writes the
 * result back. Store and Load share one byte layout, so a change to Encode needs the same change
 * in Load and a new format version. Store calls Prune before writing, with sizeKnown_ as the
 * running total between counts.
 */
#include "engine/sdl/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "engine/Digest.h"
#include "engine/Files.h"

namespace engine::sdl {

namespace {

constexpr char kMagic[8] = {'Q', 'S', 'P', 'R', 'I', 'T', 'E', '\n'};
constexpr std::size_t kDigestBytes = 32;

// The header in the order written, each number four bytes little-endian.
struct Header {
    std::uint32_t format = 0;
    std::uint32_t rasteriser = 0;
    std::uint32_t askedW = 0, askedH = 0;
    std::uint32_t madeW = 0, madeH = 0;
    std::uint32_t pixelFormat = 0;
    std::string digest;  // kDigestBytes raw
};
// 8 bytes of magic, 7 numbers of 4 and a 32-byte digest: 68 bytes. A new field in Header has to be
// added to this sum, to Encode and to the list in Load.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 7 * 4 + kDigestBytes;
constexpr std::size_t kChecksumBytes = 4;

// Shifts rather than copying memory, so the file is the same whatever the machine's byte order:
// 0x01020304 is written as 04 03 02 01. Get reverses it.
void Put(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint32_t Get(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

std::string Encode(const Header& h) {
    std::string out(kMagic, sizeof kMagic);
    for (std::uint32_t v : {h.format, h.rasteriser, h.askedW, h.askedH, h.madeW, h.madeH, h.pixelFormat}) Put(out, v);
    out += h.digest;
    return out;
}

// The SVG rasteriser's version: pixels made by another may differ.
std::uint32_t RasteriserVersion() {
    const SDL_version* v = IMG_Linked_Version();
    // Packed so that a change in any part changes the number: 2.6.3 becomes 0x020603.
    return (std::uint32_t{v->major} << 16) | (std::uint32_t{v->minor} << 8) | std::uint32_t{v->patch};
}

std::filesystem::path FileOf(const std::filesystem::path& folder, const std::string& digest, int w, int h) {
    // Only 16 of the digest's 32 bytes go into the name; the header holds them all, and Load
    // compares the whole.
    return folder / (HexOf(digest, 16) + "-" + std::to_string(w) + "x" + std::to_string(h) + ".rgba");
}

// Four bytes a pixel, rows without padding: what the cache can keep.
bool Keepable(const SDL_Surface* s) {
    // Store reads the pixels directly, without locking and without a palette, so surfaces needing
    // either are refused. The pitch may exceed the row, as Store copies row by row.
    return s && s->format && s->format->BytesPerPixel == 4 && !SDL_ISPIXELFORMAT_INDEXED(s->format->format) &&
           s->w > 0 && s->h > 0 && s->pitch >= s->w * 4 && !SDL_MUSTLOCK(s);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

SpriteCache::SpriteCache(std::filesystem::path folder, std::uintmax_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

std::shared_ptr<SpriteCache> SpriteCache::ForDataDir(const std::filesystem::path& dataDir) {
    if (dataDir.empty()) return nullptr;
    return std::make_shared<SpriteCache>(dataDir / "cache" / "sprites");
}

std::filesystem::path SpriteCache::EntryFile(const std::string& text, int w, int h) const {
    return FileOf(folder_, engine::Sha256(text), w, h);
}

SDL_Surface* SpriteCache::Rasterise(const std::string& text, const SvgFacts& facts, int& w, int& h,
                                    std::string* note) {
    const std::string digest = engine::Sha256(text);
    // Without a digest there is no name and nothing to check an entry against, so the cache is
    // bypassed for both reading and writing.
    if (digest.empty()) return RasteriseSvg(text, facts, w, h, note);
    const std::filesystem::path file = FileOf(folder_, digest, w, h);
    SDL_Surface* surface = nullptr;
    switch (Load(file, digest, w, h, surface)) {
        case Read::Served:
            ++counts_.served;
            // Used now: the last to go when the folder is pruned. (Failing to say so is harmless.)
            ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
            w = surface->w;
            h = surface->h;
            return surface;
        case Read::Rejected:
            ++counts_.rejected;
            break;
        case Read::Missing:
            break;
    }
    // RasteriseSvg overwrites w and h with the size it settles on, but the file name and Load's
    // checks go by the size asked for, so that is kept for Store.
    const int askedW = w, askedH = h;
    // A string of our own, because the caller's note may be null and the text is needed here: when
    // it is not empty, the sprite was made smaller to fit the time budget and must not be stored.
    std::string made;
    surface = RasteriseSvg(text, facts, w, h, &made);
    if (note) *note = made;
    if (made.empty() && Keepable(surface)) Store(file, digest, askedW, askedH, surface);
    return surface;
}

// Checks run from cheap to costly: header first, then file length, then pixels and checksum. `out`
// is set only when the result is Served, and the caller then owns the surface.
SpriteCache::Read SpriteCache::Load(const std::filesystem::path& file, const std::string& digest, int w, int h,
                                    SDL_Surface*& out) const {
    File in(std::fopen(file.c_str(), "rb"));
    if (!in) return Read::Missing;
    unsigned char raw[kHeaderBytes];
    if (std::fread(raw, 1, sizeof raw, in.get()) != sizeof raw) return Read::Rejected;
    if (std::memcmp(raw, kMagic, sizeof kMagic) != 0) return Read::Rejected;
    const unsigned char* p = raw + sizeof kMagic;
    Header hd;
    // The same order as in Encode. After the seven numbers p stands at the digest.
    for (std::uint32_t* v : {&hd.format, &hd.rasteriser, &hd.askedW, &hd.askedH, &hd.madeW, &hd.madeH, &hd.pixelFormat}) {
        *v = Get(p);
        p += 4;
    }
    if (hd.format != kFormatVersion || hd.rasteriser != RasteriserVersion()) return Read::Rejected;
    if (hd.askedW != static_cast<std::uint32_t>(w) || hd.askedH != static_cast<std::uint32_t>(h)) return Read::Rejected;
    if (std::memcmp(p, digest.data(), kDigestBytes) != 0) return Read::Rejected;
    // What RasteriseSvg can make of this request: never larger, never empty.
    if (hd.madeW == 0 || hd.madeH == 0 || hd.madeW > hd.askedW || hd.madeH > hd.askedH) return Read::Rejected;
    if (SDL_BYTESPERPIXEL(hd.pixelFormat) != 4 || SDL_ISPIXELFORMAT_INDEXED(hd.pixelFormat)) return Read::Rejected;
    // The whole of it is there before any room is made for the pixels.
    struct stat st {};
    // Worked out in 64 bits, so large sizes in a damaged header cannot wrap to a small number. An
    // entry made at 100 x 50 must be 68 + 20000 + 4 = 20072 bytes.
    const auto expected = kHeaderBytes + std::uint64_t{hd.madeW} * hd.madeH * 4 + kChecksumBytes;
    if (::fstat(::fileno(in.get()), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != expected)
        return Read::Rejected;

    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(hd.madeW), static_cast<int>(hd.madeH), 32,
                                                    hd.pixelFormat);
    if (!s) return Read::Rejected;
    const std::size_t row = static_cast<std::size_t>(hd.madeW) * 4;
    // Carried on from the header through the rows, which gives the same value as Store's single
    // pass over header and pixels together. Padding at the end of a surface row is left out of
    // both.
    uLong crc = crc32(0L, raw, static_cast<uInt>(sizeof raw));
    for (int y = 0; y < s->h; ++y) {
        auto* dst = static_cast<unsigned char*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch;
        if (std::fread(dst, 1, row, in.get()) != row) {
            SDL_FreeSurface(s);
            return Read::Rejected;
        }
        crc = crc32(crc, dst, static_cast<uInt>(row));
    }
    // One byte more than the checksum is asked for, so a read of exactly four proves that the file
    // ends there.
    unsigned char tail[kChecksumBytes + 1];
    // The checksum, and nothing after it.
    if (std::fread(tail, 1, sizeof tail, in.get()) != kChecksumBytes || Get(tail) != static_cast<std::uint32_t>(crc)) {
        SDL_FreeSurface(s);
        return Read::Rejected;
    }
    out = s;
    return Read::Served;
}

// Expects a surface that passed Keepable. Failure is not reported to the caller, who has the
// picture either way; it shows only in counts_.
void SpriteCache::Store(const std::filesystem::path& file, const std::string& digest, int askedW, int askedH,
                        SDL_Surface* surface) {
    if (!writable_) return;
    // The first failed write ends writing for this object, so a full or read-only disk is not
    // tried again for each sprite.
    auto failed = [this] {
        ++counts_.unwritten;
        writable_ = false;
    };
    Header hd;
    hd.format = kFormatVersion;
    hd.rasteriser = RasteriserVersion();
    hd.askedW = static_cast<std::uint32_t>(askedW);
    hd.askedH = static_cast<std::uint32_t>(askedH);
    hd.madeW = static_cast<std::uint32_t>(surface->w);
    hd.madeH = static_cast<std::uint32_t>(surface->h);
    hd.pixelFormat = surface->format->format;
    hd.digest = digest;
    const std::string head = Encode(hd);
    const std::uintmax_t bytes =
        head.size() + static_cast<std::uintmax_t>(surface->w) * static_cast<std::uintmax_t>(surface->h) * 4 + kChecksumBytes;
    // An entry larger than the whole limit could not fit even in an emptied folder, so nothing is
    // pruned for it and later writes go on.
    if (bytes > maxBytes_) return;
    // The first write always prunes, since that is also what counts the folder; later ones do so
    // only when the running total would pass the limit.
    if (!sized_ || sizeKnown_ + bytes > maxBytes_) Prune(bytes);

    // The whole entry in one write, replaced but not synced: a torn one fails its checksum.
    std::string entry = head;
    entry.reserve(static_cast<std::size_t>(bytes));
    const std::size_t row = static_cast<std::size_t>(surface->w) * 4;
    // Copies only the row's pixels, dropping any padding, since Load expects rows packed end to
    // end.
    for (int y = 0; y < surface->h; ++y)
        entry.append(static_cast<const char*>(surface->pixels) + static_cast<std::size_t>(y) * surface->pitch, row);
    Put(entry, static_cast<std::uint32_t>(
                   crc32(0L, reinterpret_cast<const Bytef*>(entry.data()), static_cast<uInt>(entry.size()))));
    if (!files::ReplaceText(file, entry)) return failed();
    ++counts_.written;
    sizeKnown_ += bytes;
}

void SpriteCache::Prune(std::uintmax_t adding) {
    struct Entry {
        std::filesystem::file_time_type used;
        std::filesystem::path file;
        std::uintmax_t bytes;
    };
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    // A folder that does not exist yet sets ec, so the loop is skipped and the total is zero.
    for (auto it = std::filesystem::directory_iterator(folder_, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        Entry e{it->last_write_time(fe), it->path(), it->file_size(fe)};
        // A file whose time or size cannot be read, perhaps removed meanwhile by another process,
        // is left out of the count.
        if (fe) continue;
        // A temporary an hour old belongs to no write still going.
        if (e.file.string().find(".tmp-") != std::string::npos) {
            if (now - e.used > std::chrono::hours(1) && std::filesystem::remove(e.file, fe)) ++counts_.pruned;
            continue;
        }
        // Files of other kinds are neither counted nor removed.
        if (e.file.extension() != ".rgba") continue;
        total += e.bytes;
        entries.push_back(std::move(e));
    }
    sized_ = true;
    // Down to three quarters, so the next writes do not prune again at once.
    const std::uintmax_t goal = maxBytes_ - std::min(maxBytes_, adding);
    if (total > goal) {
        // With a limit of 256 MiB and 10 MiB to add, goal is 246 and target 192; with 100 to add,
        // both are 156, so the new entry still fits.
        const std::uintmax_t target = std::min(goal, maxBytes_ / 4 * 3);
        // The write time stands for the last use, because Rasterise renews it when an entry is
        // served.
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
        for (const Entry& e : entries) {
            if (total <= target) break;
            std::error_code fe;
            // An entry that cannot be removed still takes its space, so total keeps it and the
            // next oldest is tried.
            if (!std::filesystem::remove(e.file, fe)) continue;
            total -= e.bytes;
            ++counts_.pruned;
        }
    }
    // Leaves out `adding`: Store adds those bytes itself once the write has succeeded.
    sizeKnown_ = total;
}

}  // namespace engine::sdl
