#include "engine/EngineClasses.h"

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "engine/Image.h"
#include "engine/ParticleEffect.h"
#include "engine/Reflection.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"

namespace engine {

namespace {

// The animator keeps its controller behind SetController (entering the default state), and
// its operations take string views, so it is described here rather than in its header.
void DescribeAnimator(ClassBuilder<Animator>& c) {
    c.Property<std::shared_ptr<const AnimatorController>>(
        "controller", [](const Animator& a) { return a.controller(); },
        [](Animator& a, std::shared_ptr<const AnimatorController> controller) { a.SetController(std::move(controller)); });
    c.Field("speed", &Animator::speed);
    c.Field("unscaledTime", &Animator::unscaledTime);
    c.Field("keepStateOnDisable", &Animator::keepStateOnDisable);
    c.Call<std::string>("Play", [](Animator& a, std::string state) { a.Play(state); });
    c.Call<std::string>("SetTrigger", [](Animator& a, std::string param) { a.SetTrigger(param); });
    c.Call<std::string>("ResetTrigger", [](Animator& a, std::string param) { a.ResetTrigger(param); });
}

}  // namespace

void RegisterEngineClasses(ComponentRegistry& r) {
    r.Add<GameObject>("GameObject");
    r.Add<Camera>("Camera");
    r.Add<SpriteRenderer>("SpriteRenderer");
    r.Add<SpriteMask>("SpriteMask");
    r.Add<AudioSource>("AudioSource");
    {
        ClassInfo& info = r.Add<Animator>("Animator");
        ClassBuilder<Animator> c(info);
        DescribeAnimator(c);
        for (std::size_t i = 0; i < info.fields.size(); ++i) info.fieldIndex[info.fields[i].name] = i;
    }
    r.Add<Button>("Button");
    r.Add<Canvas>("Canvas");
    r.Add<Image>("Image");
    r.Add<Text>("Text");
    r.Add<HitArea2D>("HitArea2D");
    r.Add<ParticleEffect>("ParticleEffect");
}

}  // namespace engine
