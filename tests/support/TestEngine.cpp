/*
 * Makes a uniquely named folder under QANDAN_TEST_TMP, or under the system's temporary folder when
 * that is unset, and deletes it on destruction.
 */
#include "tests/support/TestEngine.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::filesystem::path base = std::getenv("QANDAN_TEST_TMP") ? std::filesystem::path(std::getenv("QANDAN_TEST_TMP"))
                                                                : std::filesystem::temp_directory_path();
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id separates test programs running at once; the counter separates folders made
    // within one clock tick.
    path_ = base / ("qandan-" + std::to_string(getpid()) + "-" + std::to_string(stamp) + "-" +
                    std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testing_support
