#pragma once
// Text that programs without UTF-8 wrote in the system's ANSI code page (a Windows editor
// saving "ANSI"), turned into UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace pindrel::platform {

// The ANSI code page of this system in Windows numbering (1252, 936, ...); 0 where the
// system has none (Linux).
unsigned active_code_page();

// `bytes` as code page `code_page` (Windows numbering: 1252, 936, 54936 for GB18030)
// wrote them, as UTF-8; nullopt when some bytes stand for no character there or the page
// is unknown here.
std::optional<std::string> code_page_text(std::string_view bytes, unsigned code_page);

// The text of `bytes` as an ANSI program on a system with `code_page` as its ANSI code
// page would have written it, as UTF-8: that page when it takes every byte, else GB18030
// when it does (the page of most files from Chinese systems), else cp1252, where the five
// bytes it has no character for become U+FFFD. Never fails: text of any bytes.
std::string ansi_text(std::string_view bytes, unsigned code_page = active_code_page());

} // namespace pindrel::platform
