// Built into the game only in the sanitizer build: the leak checker reads the suppressions of
// third-party leaks (tests/lsan.supp) without LSAN_OPTIONS being set, so a run of the windowed
// game fails on our leaks and not on a system library's. LSAN_OPTIONS, when set, still wins.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" QANDAN_LSAN_SUPPRESSIONS;
}
