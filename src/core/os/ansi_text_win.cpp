#include "core/os/ansi_text.h"
#include "core/os/wide_text_win.h"

#include <windows.h>

namespace pindrel::platform {

unsigned active_code_page() {
    // The program's manifest makes GetACP() answer UTF-8 on current Windows; the page
    // older editors wrote with is that of the system's locale for programs without
    // Unicode.
    DWORD page = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT,
                        LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(WCHAR)) == 0 ||
        page == CP_UTF8 || page == 0) {
        const unsigned acp = GetACP();
        return acp == CP_UTF8 ? 0 : acp;
    }
    return page;
}

namespace {

constexpr unsigned GB18030 = 54936;
constexpr unsigned GBK = 936;

} // namespace

std::optional<std::string> code_page_text(std::string_view bytes, unsigned code_page) {
    if (bytes.empty()) {
        return std::string();
    }
    // MB_ERR_INVALID_CHARS: a byte the page has no character for fails the call instead
    // of becoming a default character, so the caller can try another page.
    const int size = static_cast<int>(bytes.size());
    const int n =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (n <= 0) {
        // A system without GB18030 (Wine 8) still reads its two-byte part, which is GBK.
        if (code_page == GB18030 && GetLastError() == ERROR_INVALID_PARAMETER) {
            return code_page_text(bytes, GBK);
        }
        return std::nullopt;
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n) !=
        n) {
        return std::nullopt;
    }
    return narrow(wide);
}

} // namespace pindrel::platform
