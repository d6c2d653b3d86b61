#pragma once

namespace engine {

// The ears of one engine: every source is heard through it. One per engine, reached as
// engine.Shared<AudioListener>(); the sound setting mutes it.
struct AudioListener {
    float volume = 1.0f;
    bool muted = false;
};

}  // namespace engine
