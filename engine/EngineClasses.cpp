/*
 * Fills the given registry with the engine's own classes, pairing a C++ type with the name it is
 * looked up by. It keeps no state, so the caller decides which registry is filled and when; a
 * class without a line here is not added by this call.
 */
#include "engine/EngineClasses.h"

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/ButtonSounds.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "engine/HorizontalLayout.h"
#include "engine/Image.h"
#include "engine/Mirror.h"
#include "engine/NavMeshAgent.h"
#include "engine/ParticleEffect.h"
#include "engine/Reflection.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/TimelinePlayer.h"

namespace engine {

void RegisterEngineClasses(ComponentRegistry& r) {
    // The name is a literal, not derived from the type, so renaming a C++ class leaves the
    // registered name as it was until the string is edited too.
    r.Add<GameObject>("GameObject");
    r.Add<Camera>("Camera");
    r.Add<SpriteRenderer>("SpriteRenderer");
    r.Add<SpriteMask>("SpriteMask");
    r.Add<AudioSource>("AudioSource");
    r.Add<Animator>("Animator");
    r.Add<SkeletonAnimation>("SkeletonAnimation");
    r.Add<TimelinePlayer>("TimelinePlayer");
    r.Add<Button>("Button");
    r.Add<ButtonSounds>("ButtonSounds");
    r.Add<Canvas>("Canvas");
    r.Add<Image>("Image");
    r.Add<Text>("Text");
    r.Add<HitArea2D>("HitArea2D");
    r.Add<HorizontalLayout>("HorizontalLayout");
    r.Add<Mirror>("Mirror");
    r.Add<ParticleEffect>("ParticleEffect");
    r.Add<NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
