/*
 * Reports success without doing anything, as this identity exists only on Windows.
 */
#include "core/os/app_identity.h"

namespace pindrel::platform {

bool claim_app_identity() {
    return true;
}

} // namespace pindrel::platform
