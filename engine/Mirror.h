#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;
class Image;
class Text;

// Repeats what other UI objects show, every frame: a copy's image takes the source image's
// sprite, its label the source label's text (through `format`, where "{}" stands for that
// text), and with `followActive` the copy is shown only while its source is (a source that is
// gone hides it). A window or a banner can so show the level's counters and goal pictures
// that the HUD's code keeps up to date, without code of its own.
class Mirror : public Component {
public:
    struct Copy {
        Ref<GameObject> from;
        Ref<GameObject> to;
        std::string format;  // empty: the text as it is
        bool followActive = false;

        template <class B>
        static void Describe(B& r) {
            r.Field("from", &Copy::from);
            r.Field("to", &Copy::to);
            r.Field("format", &Copy::format);
            r.Field("followActive", &Copy::followActive);
        }
    };
    std::vector<Copy> copies;

    template <class C>
    static void Describe(C& c) {
        c.Field("copies", &Mirror::copies);
    }

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    void Refresh();

private:
    // The images and labels of each copy's two objects, as last found.
    struct Found {
        FoundComponent<Image> toImage, fromImage;
        FoundComponent<Text> toText, fromText;
    };
    std::vector<Found> found_;
};

}  // namespace engine
