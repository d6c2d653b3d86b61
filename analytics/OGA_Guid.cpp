#include "analytics/OGA_Guid.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/Engine.h"

namespace OrvoGameAnalytics {

namespace {

struct RandomPool {
    std::array<std::uint8_t, 4096> buffer{};
    std::size_t used = sizeof(buffer);

    void Refill() {
        std::size_t filled = 0;
        while (filled < buffer.size()) {
            ssize_t got = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
            if (got <= 0) break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled < buffer.size()) {
            // Without getrandom (an old kernel, a sandbox) the library's device still is one.
            std::random_device device;
            for (; filled < buffer.size(); filled += sizeof(unsigned)) {
                unsigned v = device();
                std::memcpy(buffer.data() + filled, &v, std::min(sizeof v, buffer.size() - filled));
            }
        }
        used = 0;
    }
};

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

OGA_Guid OGA_Guid::NewGuid(engine::Engine& engine) {
    // Bytes drawn from the system are as good a game later as now: the pool outlives a restart
    // of the engine, so a bot that plays game after game does not ask the kernel for a whole
    // pool to make the one session id each game needs.
    auto& pool = engine.SharedContent<RandomPool>();
    if (pool.used + 16 > pool.buffer.size()) pool.Refill();
    OGA_Guid g;
    std::memcpy(g.bytes.data(), pool.buffer.data() + pool.used, 16);
    pool.used += 16;
    g.bytes[6] = static_cast<std::uint8_t>((g.bytes[6] & 0x0F) | 0x40);
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);
    return g;
}

std::string OGA_Guid::ToHex() const {
    std::string out(32, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0x0F];
    }
    return out;
}

std::string OGA_Guid::ToHyphenated() const {
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace OrvoGameAnalytics
