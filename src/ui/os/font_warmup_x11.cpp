#include "core/os/font_warmup.h"

#include <fontconfig/fontconfig.h>

namespace pindrel::platform {

// The toolkit's font database starts with the same call, which then finds the
// configuration loaded.
FontWarmup::FontWarmup() : _worker([] { FcInit(); }) {}

} // namespace pindrel::platform
