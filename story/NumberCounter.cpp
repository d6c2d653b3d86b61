/*
 * Counts a label up in a routine started whenever the object is enabled, then activates
 * NextCounter, so chained counters run one after another. A num of zero or less shows 0 and passes
 * on at once without sound.
 */
#include "story/NumberCounter.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

namespace game {

void NumberCounter::Show(int value) {
    if (auto* label = GetComponent<engine::Text>()) label->text = std::to_string(value);
}

void NumberCounter::OnEnable() {
    number = 0;
    if (num > 0) {
        auto* audio = GetComponent<engine::AudioSource>();
        if (audio && !audio->isPlaying()) audio->Play();
        counting_ = StartRoutine(Count());
    } else {
        Show(0);
        if (engine::GameObject* next = NextCounter.get()) next->SetActive(true);
    }
}

engine::Routine NumberCounter::Count() {
    while (number < num) {
        number = number + 1;
        Show(number);
        // The wait follows the last number too: num 3 with 0.05 s steps shows 1, 2, 3 and ends
        // after about 0.15 s.
        co_await engine::WaitForSeconds(time);
    }
    if (auto* audio = GetComponent<engine::AudioSource>()) {
        audio->Stop();
        if (CounterEnd) audio->PlayOneShot(CounterEnd);
    }
    if (engine::GameObject* next = NextCounter.get()) next->SetActive(true);
}

// Leaves the label at the number reached; the end sound and the next counter do not follow.
void NumberCounter::StopCounter() {
    StopRoutine(counting_);
    if (auto* audio = GetComponent<engine::AudioSource>()) audio->Stop();
}

}  // namespace game
