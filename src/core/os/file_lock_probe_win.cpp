#include "core/os/file_lock_probe.h"

namespace pindrel::platform {

bool file_locked_elsewhere(const std::filesystem::path&) {
    return false;
}

} // namespace pindrel::platform
