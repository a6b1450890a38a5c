#include "core/os/ansi_text.h"

#include <cerrno>
#include <iconv.h>
#include <string>

namespace pindrel::platform {

unsigned active_code_page() {
    return 0;
}

std::optional<std::string> code_page_text(std::string_view bytes, unsigned code_page) {
    // glibc's iconv knows the Windows pages by these names.
    const std::string name = code_page == 54936 ? "GB18030"
                             : code_page == 936 ? "GBK"
                                                : "CP" + std::to_string(code_page);
    const iconv_t convert = iconv_open("UTF-8", name.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data()); // iconv's signature; the bytes are only read
    size_t in_left = bytes.size();
    size_t done = 0;
    bool clean = true;
    while (in_left > 0) {
        char* to = out.data() + done;
        size_t to_left = out.size() - done;
        const size_t r = iconv(convert, &in, &in_left, &to, &to_left);
        done = out.size() - to_left;
        if (r != static_cast<size_t>(-1)) {
            break;
        }
        if (errno != E2BIG) {
            clean = false; // EILSEQ, or EINVAL for a sequence cut off at the end
            break;
        }
        out.resize(out.size() * 2);
    }
    iconv_close(convert);
    if (!clean) {
        return std::nullopt;
    }
    out.resize(done);
    return out;
}

} // namespace pindrel::platform
