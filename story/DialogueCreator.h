#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"

namespace game {

// Who speaks a line of a dialogue.
enum class characterType { man = 0, woman = 1, girl = 2, fatherFriend = 3 };
constexpr auto EnumNames(characterType) {
    return std::array{
        std::pair{characterType::man, "man"},
        std::pair{characterType::woman, "woman"},
        std::pair{characterType::girl, "girl"},
        std::pair{characterType::fatherFriend, "fatherFriend"},
    };
}

// Whom a line is addressed to: for the writers, the box does not act on it.
enum class talkWith { none = 0, man = 1, woman = 2, girl = 3, fatherFriend = 4 };
constexpr auto EnumNames(talkWith) {
    return std::array{
        std::pair{talkWith::none, "none"},
        std::pair{talkWith::man, "man"},
        std::pair{talkWith::woman, "woman"},
        std::pair{talkWith::girl, "girl"},
        std::pair{talkWith::fatherFriend, "fatherFriend"},
    };
}

// One dialogue of a cutscene: its lines in order. The cutscene lists its dialogues by number
// and its timeline opens them one at a time.
class DialogueCreator : public engine::Component {
public:
    // The speaker's expression: picks the portrait picture.
    enum class characterMode { smile = 0, sad = 1, happy = 2 };
    friend constexpr auto EnumNames(characterMode) {
        return std::array{
            std::pair{characterMode::smile, "smile"},
            std::pair{characterMode::sad, "sad"},
            std::pair{characterMode::happy, "happy"},
        };
    }

    struct dialogue {
        characterType character = characterType::man;
        characterMode mode = characterMode::smile;
        talkWith talkingMode = talkWith::none;
        std::string text;  // Persian, shown right to left

        template <class B>
        static void Describe(B& r) {
            r.Field("character", &dialogue::character);
            r.Field("mode", &dialogue::mode);
            r.Field("talkingMode", &dialogue::talkingMode);
            r.Field("text", &dialogue::text);
        }
    };

    std::vector<dialogue> dialogues;

    template <class C>
    static void Describe(C& c) {
        c.Field("dialogues", &DialogueCreator::dialogues);
    }
};

}  // namespace game
