#include <gtest/gtest.h>

#include "tests/board/BoardWorld.h"

namespace board_test {
namespace {

TEST(ShippedLevels, Smoke) {
    BoardWorld w;
    w.Run(3.5);
    for (auto& p : w.Problems()) ADD_FAILURE() << p;
    std::cout << w.Colours();
}

}  // namespace
}  // namespace board_test
