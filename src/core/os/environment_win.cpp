#include "core/os/environment.h"

#include <cstdlib>
#include <string>

namespace pindrel::platform {

std::optional<std::filesystem::path> env_path(const char* name) {
    // The narrow value is in the ANSI code page, which cannot hold every user name.
    std::wstring wide_name;
    for (const char* c = name; *c != '\0'; ++c) {
        wide_name += static_cast<wchar_t>(static_cast<unsigned char>(*c)); // names are ASCII
    }
    const wchar_t* value = _wgetenv(wide_name.c_str());
    if (value == nullptr || *value == L'\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

} // namespace pindrel::platform
