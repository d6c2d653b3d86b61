#include "board/MyGrid.h"

namespace game {

// The hint search and the dead-board reshuffle are not built yet: no hint is shown and no
// reshuffle is started.
bool MyGrid::FindBestMatch() {
    return true;
}

}  // namespace game
