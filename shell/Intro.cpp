#include "shell/Intro.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "analytics/published/PublishedSdk.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "shell/PrefKeys.h"

namespace game {

namespace {

// SHA-256 (FIPS 180-4), enough for one short identifier at start-up; the game links no
// crypto library for this alone.
class Sha256 {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    void Update(const std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            block_[used_++] = data[i];
            if (used_ == 64) {
                Compress();
                used_ = 0;
            }
        }
        bits_ += static_cast<std::uint64_t>(n) * 8;
    }
    void Update(std::string_view s) { Update(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

    Digest Final() {
        const std::uint64_t bits = bits_;
        const std::uint8_t one = 0x80, zero = 0;
        Update(&one, 1);
        while (used_ != 56) Update(&zero, 1);
        std::uint8_t length[8];
        for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
        Update(length, 8);
        Digest out{};
        for (int i = 0; i < 8; ++i)
            for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(h_[i] >> (24 - 8 * b));
        return out;
    }

  private:
    static std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void Compress() {
        static constexpr std::uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
        };
        std::uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = static_cast<std::uint32_t>(block_[4 * i]) << 24 | static_cast<std::uint32_t>(block_[4 * i + 1]) << 16 |
                   static_cast<std::uint32_t>(block_[4 * i + 2]) << 8 | static_cast<std::uint32_t>(block_[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h_[0] += a;
        h_[1] += b;
        h_[2] += c;
        h_[3] += d;
        h_[4] += e;
        h_[5] += f;
        h_[6] += g;
        h_[7] += h;
    }

    std::uint32_t h_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint8_t block_[64] = {};
    std::size_t used_ = 0;
    std::uint64_t bits_ = 0;
};

// HMAC-SHA-256 (RFC 2104).
Sha256::Digest HmacSha256(std::string_view key, std::string_view message) {
    std::uint8_t block[64] = {};
    if (key.size() > sizeof block) {
        Sha256 k;
        k.Update(key);
        const Sha256::Digest d = k.Final();
        std::memcpy(block, d.data(), d.size());
    } else {
        std::memcpy(block, key.data(), key.size());
    }
    std::uint8_t pad[64];
    for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
    Sha256 inner;
    inner.Update(pad, sizeof pad);
    inner.Update(message);
    const Sha256::Digest innerDigest = inner.Final();
    for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5c;
    Sha256 outer;
    outer.Update(pad, sizeof pad);
    outer.Update(innerDigest.data(), innerDigest.size());
    return outer.Final();
}

std::string Hex(const Sha256::Digest& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(d.size() * 2);
    for (std::uint8_t b : d) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

}  // namespace

std::optional<std::string> Intro::ReadMachineId(const std::filesystem::path& path) {
    std::optional<std::string> text = engine::files::ReadText(path);
    if (!text) return std::nullopt;
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    const auto last = text->find_last_not_of(" \t\r\n");
    return text->substr(first, last - first + 1);
}

std::string Intro::DeviceIdentifier(std::string_view rawId) {
    return Hex(HmacSha256(rawId, kAppName));
}

std::optional<std::string> Intro::RawDeviceId() const {
    std::optional<std::string> raw = deviceIdSource ? deviceIdSource() : ReadMachineId(kMachineIdPath);
    if (raw && raw->empty()) return std::nullopt;
    return raw;
}

void Intro::Awake() {
    published::PublishedSdk::Initialize(engine());
}

void Intro::OnEnable() {
    engine::Engine& e = engine();
    e.app.targetFrameRate = kTargetFrameRate;

    if (!e.prefs.HasKey(PrefKeys::ID)) {
        if (std::optional<std::string> raw = RawDeviceId())
            e.prefs.SetString(PrefKeys::ID, DeviceIdentifier(*raw));
        else
            e.log.Warning("Intro: no device identifier; \"ID\" is written on a later launch");
    }

    e.prefs.SetInt(PrefKeys::NumberOfEnteries, e.prefs.GetInt(PrefKeys::NumberOfEnteries, 0) + 1);

    const bool effects = e.prefs.GetInt(PrefKeys::AudioEffects, PrefKeys::kDefaultSwitch) == 1;
    for (const auto& player : effectPlayers)
        if (engine::AudioSource* p = player.get()) p->SetEnabled(effects);
}

void Intro::LoadMainPage() {
    engine().prefs.SetInt(PrefKeys::ShowFullCurtain, 0);
    engine().LoadScene(kMainPage);
}

}  // namespace game
