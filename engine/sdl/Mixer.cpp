/*
 * Mixes one block of stereo at a time from two sources: effect voices read from sample buffers,
 * and music slots that feed MIDI events to FluidSynth synthesisers. The play, stop and pause calls
 * just set states and fade targets; Render later walks them frame by frame, RenderSlot doing so
 * for music. Music goes through two buses, one for looping pieces and one for stingers, so that a
 * stinger can silence the first without touching itself. A finished slot is marked Done by Render
 * and emptied by Collect, which keeps the release of scores off the audio thread. LoadMusic and
 * InstallMusic must have run before PlayMusic has any effect.
 */
#include "engine/sdl/Mixer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/MidiFile.h"

namespace engine::sdl {

// Owns the FluidSynth settings and one synthesiser per music slot. The pointers start null, so a
// bank that LoadMusic abandons halfway is still destroyed correctly. Synthesisers go before the
// settings they were created from, which FluidSynth requires.
class Mixer::MusicBank {
  public:
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synths[kMusicSlots] = {};
    ~MusicBank() {
        for (fluid_synth_t* s : synths)
            if (s) delete_fluid_synth(s);
        if (settings) delete_fluid_settings(settings);
    }
};

// One piece being played. A slot goes from Free to Playing, then through Stopping if it is stopped
// or replaced, to Done, and Collect makes it Free again. The synthesiser is borrowed from the bank
// and must be carried over whenever a slot is reset.
struct Mixer::Slot {
    enum class State { Free, Playing, Stopping, Done };
    State state = State::Free;
    fluid_synth_t* synth = nullptr;
    std::shared_ptr<const MidiFile> piece;  // released on the game thread only
    std::uintptr_t source = 0;
    float gain = 1;
    bool loop = false, paused = false, ended = false;
    std::size_t next = 0;
    // Both count sample frames, not seconds: `frame` is the position in the piece and `length` the
    // point where it loops or starts to ring out.
    std::int64_t frame = 0, length = 0;
    // The fade moves towards its target by `fadeStep` per frame, in a straight line.
    double fade = 0, fadeTarget = 1, fadeStep = 1;
};

namespace {

// Past its end a piece that does not loop still rings (releases, reverb) for this long.
constexpr double kTailSeconds = 2.5;
// Events are sent to the synthesiser at this granularity (1.3 ms at 48 kHz).
constexpr int kStep = 64;
// Pole of the high-pass in Render. Its corner is about (1 - pole) * rate / 2 pi, so at 48 kHz
// 0.00065 * 48000 / 6.28 gives 5 Hz; another rate shifts it in proportion.
constexpr float kDcPole = 0.99935f;

// The high half of the status byte picks the message and the low half the channel: 0x93 is a
// note-on for channel 3. Statuses outside the listed kinds are dropped.
void Send(fluid_synth_t* s, const MidiFile::Event& e) {
    const int ch = e.status & 0x0f;
    switch (e.status & 0xf0) {
        case 0x80:
            fluid_synth_noteoff(s, ch, e.data1);
            break;
        // MIDI lets a note-on with velocity 0 stand for a note-off, and many scores use it to end
        // notes.
        case 0x90:
            if (e.data2 == 0)
                fluid_synth_noteoff(s, ch, e.data1);
            else
                fluid_synth_noteon(s, ch, e.data1, e.data2);
            break;
        case 0xa0:
            fluid_synth_key_pressure(s, ch, e.data1, e.data2);
            break;
        case 0xb0:
            fluid_synth_cc(s, ch, e.data1, e.data2);
            break;
        case 0xc0:
            fluid_synth_program_change(s, ch, e.data1);
            break;
        case 0xd0:
            fluid_synth_channel_pressure(s, ch, e.data1);
            break;
        case 0xe0:
            // The bend is a 14-bit number sent as two 7-bit halves, low half first: bytes 0 and 64
            // make 8192, the centre, which is no bend.
            fluid_synth_pitch_bend(s, ch, e.data1 | (e.data2 << 7));
            break;
        default:
            break;
    }
}

void QuietFluidSynth() {
    // Its warnings would reach the player's terminal; failures come back as results.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

// Takes the first candidate that is a regular file. The error code keeps an unreadable path from
// throwing, and an empty result is what LoadMusic reports as a missing SoundFont.
std::filesystem::path Mixer::DefaultSoundFont() {
    std::error_code ec;
    for (const char* candidate :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
          "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    return {};
}

void Mixer::MusicBankDeleter::operator()(MusicBank* bank) const {
    delete bank;
}

// Returns null with `error` set on failure; the smart pointer then frees whatever was already
// made. `sampleRate` must be the rate of the mixer that gets the bank, because RenderSlot converts
// event times to frames with the mixer's own rate.
Mixer::MusicBankPtr Mixer::LoadMusic(const std::filesystem::path& soundFont, int sampleRate,
                                     std::string& error) {
    QuietFluidSynth();
    if (soundFont.empty()) {
        error = "no General MIDI SoundFont (install timgm6mb-soundfont)";
        return nullptr;
    }
    MusicBankPtr bank(new MusicBank);
    bank->settings = new_fluid_settings();
    if (!bank->settings) {
        error = "FluidSynth cannot start";
        return nullptr;
    }
    // The settings have to be filled in before the synthesisers are created below, since they are
    // read at creation.
    fluid_settings_setnum(bank->settings, "synth.sample-rate", sampleRate);
    // The mixer's caller locks; FluidSynth's own locking is not needed.
    fluid_settings_setint(bank->settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(bank->settings, "synth.polyphony", 96);
    fluid_settings_setint(bank->settings, "synth.chorus.active", 0);
    fluid_settings_setint(bank->settings, "synth.reverb.active", 1);
    fluid_settings_setnum(bank->settings, "synth.gain", 0.5);
    // A synthesiser per slot keeps channels, programs and reverb apart while two pieces crossfade.
    // The loop variable is a reference, so the bank owns the new synthesiser even if loading the
    // SoundFont then fails.
    for (fluid_synth_t*& s : bank->synths) {
        s = new_fluid_synth(bank->settings);
        if (!s || fluid_synth_sfload(s, soundFont.string().c_str(), 1) == FLUID_FAILED) {
            error = "cannot load the SoundFont " + soundFont.string();
            return nullptr;
        }
        fluid_synth_set_reverb_group_roomsize(s, -1, 0.55);
        fluid_synth_set_reverb_group_damp(s, -1, 0.4);
        fluid_synth_set_reverb_group_width(s, -1, 0.9);
        fluid_synth_set_reverb_group_level(s, -1, 0.35);
    }
    return bank;
}

// The buffers get their largest size here: two floats a frame for the buses, one for the left and
// right scratch. Render clamps its block to kMaxBlock and so never has to grow them.
Mixer::Mixer(Settings settings) : settings_(settings), slots_(kMusicSlots) {
    fx_.assign(kMaxBlock * 2, 0.0f);
    music_.assign(kMaxBlock * 2, 0.0f);
    sting_.assign(kMaxBlock * 2, 0.0f);
    slotL_.assign(kMaxBlock, 0.0f);
    slotR_.assign(kMaxBlock, 0.0f);
}

Mixer::~Mixer() = default;

// Slots are cleared before the old bank is replaced, because they point at synthesisers that die
// with it. Whatever was playing is cut and its score released; a null bank leaves the current
// music alone.
void Mixer::InstallMusic(MusicBankPtr bank) {
    if (!bank) return;
    for (auto& slot : slots_) slot = Slot{};
    bank_ = std::move(bank);
    for (int i = 0; i < kMusicSlots; ++i) slots_[static_cast<std::size_t>(i)].synth = bank_->synths[i];
}

bool Mixer::HasMusic() const {
    return bank_ != nullptr;
}

void Mixer::PlayEffect(std::uintptr_t source, const float* mono, std::size_t frames, float gain, bool loop,
                       bool owned) {
    // An empty buffer must not get a voice: a looping one would wrap to position 0 and read a
    // sample that is not there.
    if (!mono || frames == 0) return;
    if (owned)
        for (Voice& v : voices_)
            if (v.active && v.owned && v.source == source) v.stopping = true;
    // A free voice, else the one nearest its end: a burst past kVoices loses its oldest.
    Voice* pick = nullptr;
    for (Voice& v : voices_)
        if (!v.active) {
            pick = &v;
            break;
        }
    if (!pick) {
        // With no free voice, the one with the fewest frames left is overwritten on the spot,
        // without a fade: 300 frames left loses to 9000.
        pick = &voices_[0];
        for (Voice& v : voices_)
            if (!v.loop && v.frames - v.pos < pick->frames - pick->pos) pick = &v;
    }
    *pick = Voice{source, mono, frames, 0, gain, 1, true, loop, owned, false, false};
}

// Without a bank or a piece this returns before anything is stopped, so the source's current music
// plays on.
void Mixer::PlayMusic(std::uintptr_t source, std::shared_ptr<const MidiFile> piece, float gain, bool loop) {
    Collect();
    if (!bank_ || !piece) return;
    const double rate = settings_.sampleRate;
    bool othersSounding = false;
    for (Slot& s : slots_) {
        if (s.state == Slot::State::Free) continue;
        if (s.source == source && s.state == Slot::State::Playing) {
            // A source plays one piece: the one it played before fades out.
            s.state = Slot::State::Stopping;
            s.paused = false;
            s.fadeTarget = 0;
            s.fadeStep = 1.0 / (settings_.fadeSeconds * rate);
        }
        // Anything louder than 1% counts, including the source's own piece that was just told to
        // fade, so replacing a piece crossfades.
        othersSounding = othersSounding || s.fade > 0.01;
    }
    Slot* pick = nullptr;
    for (Slot& s : slots_)
        if (s.state == Slot::State::Free) {
            pick = &s;
            break;
        }
    if (!pick) {
        // Every slot busy: the quietest one that is on its way out makes room.
        for (Slot& s : slots_)
            if (s.state != Slot::State::Playing && (!pick || s.fade < pick->fade)) pick = &s;
        // No slot is on its way out, so the first is cut.
        if (!pick) pick = &slots_[0];
    }
    fluid_synth_t* synth = pick->synth;
    // The synthesiser is reused, so notes, programs and controllers of the last piece have to be
    // cleared first.
    fluid_synth_system_reset(synth);
    *pick = Slot{};
    pick->synth = synth;
    pick->state = Slot::State::Playing;
    pick->piece = std::move(piece);
    pick->source = source;
    pick->gain = gain;
    pick->length = static_cast<std::int64_t>(std::llround(pick->piece->length * rate));
    // A piece of zero length must not loop: RenderSlot would rewind it at each step and send its
    // first events again and again.
    pick->loop = loop && pick->length > 0;
    // Into silence a piece starts at once; over another one it fades in, for a crossfade.
    pick->fade = 0;
    pick->fadeTarget = 1;
    // Into silence the ramp is 10 ms, 480 frames at 48 kHz, enough to avoid a click.
    pick->fadeStep = 1.0 / ((othersSounding ? settings_.fadeSeconds : 0.01) * rate);
}

void Mixer::Stop(std::uintptr_t source) {
    for (Voice& v : voices_)
        if (v.active && v.source == source) v.stopping = true;
    for (Slot& s : slots_)
        if (s.source == source && s.state == Slot::State::Playing) {
            s.state = Slot::State::Stopping;
            s.paused = false;
            s.fadeTarget = 0;
            s.fadeStep = 1.0 / (settings_.fadeSeconds * settings_.sampleRate);
        }
}

// Effects freeze at once, while music takes 0.15 s to fade and then holds its position. Pieces
// already Stopping are left to finish their fade.
void Mixer::Pause(std::uintptr_t source, bool paused) {
    for (Voice& v : voices_)
        if (v.active && v.source == source) v.paused = paused;
    for (Slot& s : slots_)
        if (s.source == source && s.state == Slot::State::Playing) {
            s.paused = paused;
            s.fadeTarget = paused ? 0 : 1;
            s.fadeStep = 1.0 / (0.15 * settings_.sampleRate);
        }
}

// Dropping the slot's score may free it, so this belongs on the game thread. The synthesiser
// pointer survives the reset.
void Mixer::Collect() {
    for (Slot& s : slots_)
        if (s.state == Slot::State::Done) {
            fluid_synth_t* synth = s.synth;
            s = Slot{};
            s.synth = synth;
        }
}

int Mixer::EffectsSounding() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.active && !v.paused && !v.stopping) ++n;
    return n;
}

// A paused piece counts too, and so does one that is ringing out past its end.
int Mixer::MusicSounding() const {
    int n = 0;
    for (const Slot& s : slots_)
        if (s.state == Slot::State::Playing || s.state == Slot::State::Stopping) ++n;
    return n;
}

// Renders one slot into the scratch buffers, then fades it and adds it to its bus.
// `stingerSounding` is set but never cleared here, so that one flag gathers the answer of all
// slots.
void Mixer::RenderSlot(Slot& slot, int frames, bool& stingerSounding) {
    const auto& events = slot.piece->events;
    const double rate = settings_.sampleRate;
    float* l = slotL_.data();
    float* r = slotR_.data();
    // A paused piece holds where it is once it has faded out.
    if (slot.paused && slot.fade <= 0 && slot.state == Slot::State::Playing) return;
    for (int done = 0; done < frames;) {
        const int n = std::min(kStep, frames - done);
        // Subtracting the length keeps the overshoot: with a length of 1000 and a position of 1024
        // the piece goes on from 24, and the beat does not drift.
        if (slot.loop && slot.frame >= slot.length) {
            // The synthesiser keeps ringing across the loop point, so the seam is not heard.
            slot.frame -= slot.length;
            slot.next = 0;
        }
        // Events due within the coming step are sent before it is rendered, so a note can sound up
        // to 63 frames early: one at frame 100 goes out before frames 64 to 127.
        while (slot.next < events.size() &&
               static_cast<std::int64_t>(events[slot.next].time * rate) < slot.frame + n)
            Send(slot.synth, events[slot.next++]);
        fluid_synth_write_float(slot.synth, n, l, done, 1, r, done, 1);
        slot.frame += n;
        done += n;
    }
    if (!slot.loop && slot.frame < slot.length && slot.state == Slot::State::Playing) stingerSounding = true;
    for (int i = 0; i < frames; ++i) {
        if (slot.fade < slot.fadeTarget)
            slot.fade = std::min(slot.fadeTarget, slot.fade + slot.fadeStep);
        else if (slot.fade > slot.fadeTarget)
            slot.fade = std::max(slot.fadeTarget, slot.fade - slot.fadeStep);
        const auto g = static_cast<float>(slot.fade * slot.gain);
        // Looping pieces go under a stinger; the stinger itself does not.
        float* bus = slot.loop ? music_.data() : sting_.data();
        bus[2 * i] += l[i] * g;
        bus[2 * i + 1] += r[i] * g;
    }
    // A paused piece also reaches fade 0 but is still Playing, so it is not ended by this.
    const bool faded = slot.state == Slot::State::Stopping && slot.fade <= 0;
    const bool over =
        !slot.loop && slot.frame >= slot.length + static_cast<std::int64_t>(kTailSeconds * rate);
    if (faded || over) {
        fluid_synth_all_sounds_off(slot.synth, -1);
        slot.state = Slot::State::Done;
    }
}

void Mixer::Render(float* out, int frames) {
    frames = std::clamp(frames, 0, kMaxBlock);
    const std::size_t samples = static_cast<std::size_t>(frames) * 2;
    std::fill_n(fx_.data(), samples, 0.0f);
    std::fill_n(music_.data(), samples, 0.0f);
    std::fill_n(sting_.data(), samples, 0.0f);
    // A stopped voice fades over 8 ms, 384 frames at 48 kHz.
    const float stopStep = 1.0f / (0.008f * static_cast<float>(settings_.sampleRate));

    float fxPeak = 0;
    for (Voice& v : voices_) {
        if (!v.active || v.paused) continue;
        for (int i = 0; i < frames; ++i) {
            // Tested before the read, so `pos` is always a valid index below.
            if (v.pos >= v.frames) {
                if (!v.loop) {
                    v.active = false;
                    break;
                }
                v.pos = 0;
            }
            if (v.stopping) {
                v.fade -= stopStep;
                if (v.fade <= 0) {
                    v.active = false;
                    break;
                }
            }
            const float s = v.data[v.pos++] * v.gain * v.fade;
            fx_[2 * i] += s;
            fx_[2 * i + 1] += s;
        }
    }
    for (std::size_t i = 0; i < samples; ++i) fxPeak = std::max(fxPeak, std::abs(fx_[i]));

    bool stinger = false;
    for (Slot& s : slots_)
        if ((s.state == Slot::State::Playing || s.state == Slot::State::Stopping) && s.piece)
            RenderSlot(s, frames, stinger);

    // Effects pull the music down by up to duckDb, quickly, and let it back slowly.
    const double rate = settings_.sampleRate;
    const double full = std::pow(10.0, settings_.duckDb / 20.0);
    const double amount = std::clamp(static_cast<double>(fxPeak) / 0.1, 0.0, 1.0);
    // At -4.5 dB `full` is about 0.6. An effect peak of 0.05 is half of 0.1, so the target becomes
    // 1 - 0.4 * 0.5 = 0.8.
    const double duckTarget = 1.0 - (1.0 - full) * amount;
    const double attack = std::exp(-1.0 / (settings_.duckAttack * rate));
    const double release = std::exp(-1.0 / (settings_.duckRelease * rate));
    const double bedTarget = stinger ? 0.0 : 1.0;
    const double bedStep =
        1.0 / ((stinger ? settings_.stingerDuckSeconds : settings_.stingerReturnSeconds) * rate);
    for (int i = 0; i < frames; ++i) {
        const double a = duckTarget < duck_ ? attack : release;
        duck_ = duckTarget + (duck_ - duckTarget) * a;
        bed_ = bed_ < bedTarget ? std::min(bedTarget, bed_ + bedStep) : std::max(bedTarget, bed_ - bedStep);
        const auto d = static_cast<float>(duck_);
        const auto b = static_cast<float>(bed_);
        for (int c = 0; c < 2; ++c) {
            const int k = 2 * i + c;
            // The SoundFont's low notes carry a little offset; a 5 Hz high-pass takes it out.
            const float x = music_[k] * b + sting_[k];
            // The filter's last input and output are kept per channel between blocks; clearing
            // them each time would click at block edges.
            const float y = x - dcIn_[c] + kDcPole * dcOut_[c];
            dcIn_[c] = x;
            dcOut_[c] = y;
            // Ducking touches the music alone; the effects are added after it, and the sum is
            // clipped to the output range.
            out[k] = std::clamp(y * d + fx_[k], -1.0f, 1.0f);
        }
    }
}

}  // namespace engine::sdl
