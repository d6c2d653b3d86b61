// Built into the game only in the sanitizer build.
//
// The leak checker reads the suppressions of third-party leaks (tests/lsan.supp) without
// LSAN_OPTIONS being set, so a run of the windowed game fails on our leaks and not on a system
// library's. LSAN_OPTIONS, when set, still wins.
//
// Graphics drivers stay mapped to the end. The GL loader unloads the display's driver (Mesa's
// "…/dri/…_dri.so") when the window closes, and the blocks that driver still points at from its
// own globals then look leaked: the checker can no longer see the pointers, nor even name the
// module that made the blocks ("<unknown module>"), so no suppression can match them. Marking
// a driver "never unload" when it is about to be closed keeps its globals visible; everything
// else is unloaded as usual, and reference counts stay as the loader kept them.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" const char* __lsan_default_options() {
    return "suppressions=" QANDAN_LSAN_SUPPRESSIONS;
}

namespace {

bool IsGraphicsDriver(const char* path) {
    return path && std::strstr(path, "/dri/") && std::strstr(path, "_dri.so");
}

}  // namespace

extern "C" int dlclose(void* handle) {
    using Close = int (*)(void*);
    static Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && IsGraphicsDriver(map->l_name)) {
        // Takes one more reference with "never unload" set, then gives it back at once.
        if (void* kept = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) next(kept);
    }
    return next(handle);
}
