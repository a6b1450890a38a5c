/*
 * Copies a file's bytes to a time-stamped sibling and returns the new path. Everything is read
 * into memory before a free name is sought and written, and each failure gives an empty result, so
 * a caller can stop before replacing the original.
 */
#include "app/kept_aside.h"

#include "platform/durable_file.h"

#include <ctime>
#include <fstream>
#include <system_error>

namespace pindrel {

namespace {

std::string local_stamp() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now); // one thread: the static result is safe here
    char out[32] = "00000000-000000";
    if (local)
        std::strftime(out, sizeof out, "%Y%m%d-%H%M%S", local);
    return out;
}

} // namespace

std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& file,
                                                const std::string& kind) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char chunk[1 << 16];
    // The last chunk usually comes up short, which makes the read fail, but gcount still counts
    // its bytes, so the tail is kept.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    const std::string base = file.stem().string() + "." + kind + "-" + local_stamp();
    const std::string ext = file.extension().string();
    // For notes.json and kind "changed", a second copy within one second ends in "-2.json"; after
    // 999 taken names it gives up.
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path aside =
            file.parent_path() / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ext);
        const bool taken = std::filesystem::exists(aside, ec);
        if (ec)
            return std::nullopt;
        if (taken)
            continue;
        if (!platform::write_file(aside, bytes, true))
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

} // namespace pindrel
