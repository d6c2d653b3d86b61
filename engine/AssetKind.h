#pragma once

namespace engine {

// What a text field names, so the loader can check it and the schema can offer the names.
// On its own so that the headers of components can say it without the registry.
enum class AssetKind { None, Sprite, Sound, Animation, Text, Template, Skeleton, Timeline, Navigation };

}  // namespace engine
