// Any bytes as "config.json": reading never crashes and always settles on valid settings,
// and the file written from them reads back as the same four settings.
#include "core/look/catalog.h"
#include "core/store/config.h"
#include "core/store/stored_text.h"
#include "fuzz_scratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace pindrel;
using pindrel::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder folder;
    const auto path = folder.path() / "config.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        check(out.good());
    }
    bool repaired = false;
    const auto parsed =
        parse_stored_text(std::string_view(reinterpret_cast<const char*>(data), size), &repaired);
    Config config(path);
    // The style is always one of the catalog's, and the palette one of that style's.
    const Style& style = style_or_default(config.style);
    check(style_key_or_default(config.style) == config.style);
    check(palette_key_or_first(style, config.color) == config.color);

    check(config.save_checked());
    // Bytes that writing back cannot give again were kept first, whole; each removed again
    // so every input starts alone.
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) {
        if (e.path().filename().string().starts_with("config.unreadable-")) {
            std::ifstream in(e.path(), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            check(bytes == std::string_view(reinterpret_cast<const char*>(data), size));
            ++kept;
            in.close();
            std::filesystem::remove(e.path());
        }
    }
    check(kept == (parsed && parsed->is_object() && !repaired ? 0 : 1));
    const auto written = read_stored_file(path);
    check(written.has_value() && written->is_object() && written->size() == 4);
    auto it = written->begin();
    check(it.key() == "autostart" && *it == config.autostart);
    check((++it).key() == "style" && *it == config.style);
    check((++it).key() == "color" && *it == config.color);
    check((++it).key() == "font" && *it == config.font);

    const Config again(path);
    check(again.autostart == config.autostart && again.style == config.style &&
          again.color == config.color && again.font == config.font);
    return 0;
}
