#include "core/os/font_warmup.h"

namespace pindrel::platform {

// Windows keeps its fonts registered in the system: there is nothing to read ahead.
FontWarmup::FontWarmup() = default;

} // namespace pindrel::platform
