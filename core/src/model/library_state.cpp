#include "model/library_state.h"

namespace linvale {

LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

}  // namespace linvale
