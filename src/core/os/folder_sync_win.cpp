#include "core/os/folder_sync.h"

namespace pindrel::platform {

// A folder cannot be opened for flushing here; the replace itself is written through.
bool sync_folder(const std::filesystem::path&) {
    return true;
}

} // namespace pindrel::platform
