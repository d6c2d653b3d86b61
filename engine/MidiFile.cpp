/*
 * Turns the bytes of a MIDI file into channel messages timed in seconds. Every track is first read
 * into one list with absolute ticks, while tempo changes from all tracks go into one shared map.
 * Only then is the list sorted and converted, because a tempo in one track also times the messages
 * of the others. A header fault returns no messages, while a fault in a track keeps what was read
 * before it.
 */
#include "engine/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace engine {

namespace {

// Big files are refused rather than read: a piece of music has far fewer messages.
constexpr std::size_t kMaxEvents = 1'000'000;

// Big-endian reader whose failure sticks: after one short read every later read gives 0, so
// callers can read several values and test ok once. `at` moves only after a Has check, so the
// subtraction in Has cannot wrap.
struct Reader {
    std::string_view b;
    std::size_t at = 0;
    bool ok = true;

    bool Has(std::size_t n) const { return ok && b.size() - at >= n; }
    std::uint32_t Be(int n) {
        if (!Has(static_cast<std::size_t>(n))) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<std::uint8_t>(b[at++]);
        return v;
    }
    std::uint8_t Byte() { return static_cast<std::uint8_t>(Be(1)); }
    // Seven bits a byte, highest first, with the top bit set while more follow: 0x81 0x48 is (1 <<
    // 7) | 0x48 = 200.
    std::uint32_t Vlq() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t c = Byte();
            if (!ok) return 0;
            v = (v << 7) | (c & 0x7f);
            if (!(c & 0x80)) return v;
        }
        ok = false;  // longer than the four bytes the format allows
        return 0;
    }
};

struct TickEvent {
    std::uint64_t tick;
    std::size_t order;
    std::uint8_t status, data1, data2;
};

}  // namespace

MidiFile MidiFile::Parse(std::string_view bytes) {
    MidiFile out;
    Reader r{bytes};
    if (r.Be(4) != 0x4d546864 /* MThd */) {
        out.error = "not a MIDI file (no MThd header)";
        return out;
    }
    const std::uint32_t headerLength = r.Be(4);
    const std::uint32_t format = r.Be(2);
    const std::uint32_t tracks = r.Be(2);
    const std::uint32_t division = r.Be(2);
    // The test for less than 6 comes before the unsigned subtraction, which would otherwise wrap.
    if (!r.ok || headerLength < 6 || !r.Has(headerLength - 6)) {
        out.error = "the MIDI header is cut short";
        return out;
    }
    r.at += headerLength - 6;
    if (format > 1) {
        out.error = "MIDI format " + std::to_string(format) + " is not played (export format 0 or 1)";
        return out;
    }
    // Ticks per second for SMPTE time, ticks per quarter note otherwise.
    double smpteTicksPerSecond = 0;
    std::uint32_t perQuarter = division;
    if (division & 0x8000) {
        // The high byte is the negated frame rate and the low byte the ticks per frame: 0xE728 is
        // 25 frames of 40 ticks, 1000 ticks a second. A perQuarter of 0 then marks this mode for
        // `seconds`.
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        smpteTicksPerSecond = (fps == 29 ? 29.97 : fps) * static_cast<double>(division & 0xff);
        perQuarter = 0;
    }
    if (perQuarter == 0 && smpteTicksPerSecond <= 0) {
        out.error = "the MIDI file has no time division";
        return out;
    }

    std::vector<TickEvent> all;
    std::map<std::uint64_t, std::uint32_t> tempos;  // tick -> microseconds per quarter
    std::uint64_t endTick = 0;
    for (std::uint32_t t = 0; t < tracks && r.ok; ++t) {
        const std::uint32_t id = r.Be(4);
        const std::uint32_t length = r.Be(4);
        if (!r.ok || !r.Has(length)) {
            out.error = "track " + std::to_string(t) + " is cut short";
            break;
        }
        // A reader of its own keeps a bad length inside the track from running into the next
        // chunk. As r has already moved on, the next track is read even if this one fails.
        Reader tr{bytes.substr(r.at, length)};
        r.at += length;
        if (id != 0x4d54726b /* MTrk */) continue;  // unknown chunks are skipped, as the format asks
        std::uint64_t tick = 0;
        std::uint8_t running = 0;
        while (tr.Has(1)) {
            tick += tr.Vlq();
            std::uint8_t status = tr.Byte();
            if (!tr.ok) break;
            std::uint8_t first = 0;
            bool haveFirst = false;
            // Running status: a byte below 0x80 is already the first data byte of a message that
            // repeats the last channel status.
            if (status < 0x80) {
                if (!running) {
                    tr.ok = false;
                    break;
                }
                first = status;
                haveFirst = true;
                status = running;
            }
            if (status == 0xff) {
                const std::uint8_t type = tr.Byte();
                const std::uint32_t n = tr.Vlq();
                if (!tr.Has(n)) {
                    tr.ok = false;
                    break;
                }
                if (type == 0x51 && n == 3) {
                    Reader v{tr.b.substr(tr.at, 3)};
                    // A zero tempo is ignored, and a later tempo on the same tick replaces the
                    // earlier one.
                    if (std::uint32_t us = v.Be(3); us > 0) tempos[tick] = us;
                }
                tr.at += n;
                if (type == 0x2f) {
                    endTick = std::max(endTick, tick);
                    break;
                }
                continue;
            }
            if (status == 0xf0 || status == 0xf7) {
                const std::uint32_t n = tr.Vlq();
                if (!tr.Has(n)) {
                    tr.ok = false;
                    break;
                }
                tr.at += n;
                continue;
            }
            if (status >= 0xf0) {  // system common messages have no place in a file
                tr.ok = false;
                break;
            }
            running = status;
            const std::uint8_t kind = status & 0xf0;
            // Program change (0xc0) and channel pressure (0xd0) carry one data byte, the other
            // channel messages two.
            const bool twoBytes = kind != 0xc0 && kind != 0xd0;
            const std::uint8_t d1 = haveFirst ? first : tr.Byte();
            const std::uint8_t d2 = twoBytes ? tr.Byte() : 0;
            if (!tr.ok || d1 > 0x7f || d2 > 0x7f) {
                tr.ok = false;
                break;
            }
            if (all.size() >= kMaxEvents) {
                out.error = "more than " + std::to_string(kMaxEvents) + " messages";
                tr.ok = false;
                break;
            }
            all.push_back({tick, all.size(), status, d1, d2});
            endTick = std::max(endTick, tick);
        }
        // The first fault found is the one reported.
        if (!tr.ok && out.error.empty()) out.error = "track " + std::to_string(t) + " has a bad message";
    }

    // Stable, so messages on the same tick stay in track order.
    std::stable_sort(all.begin(), all.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    // Ticks to seconds through the tempo map (120 beats a minute until the first tempo).
    auto seconds = [&](std::uint64_t tick) {
        if (perQuarter == 0) return static_cast<double>(tick) / smpteTicksPerSecond;
        double s = 0;
        std::uint64_t from = 0;
        std::uint32_t us = 500000;
        for (const auto& [at, tempo] : tempos) {
            if (at >= tick) break;
            s += static_cast<double>(at - from) * us / 1e6 / perQuarter;
            from = at;
            us = tempo;
        }
        return s + static_cast<double>(tick - from) * us / 1e6 / perQuarter;
    };
    out.events.reserve(all.size());
    for (const TickEvent& e : all) out.events.push_back({seconds(e.tick), e.status, e.data1, e.data2});
    out.length = seconds(endTick);
    return out;
}

MidiFile MidiFile::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        MidiFile out;
        out.error = "cannot read " + file.string();
        return out;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes);
}

}  // namespace engine
