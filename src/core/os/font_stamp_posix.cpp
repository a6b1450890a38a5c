#include "core/os/font_stamp.h"

#include "core/os/environment.h"
#include "core/os/xdg_folder_posix.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace pindrel::platform {

namespace {

namespace fs = std::filesystem;

// Deep enough for any font tree; a loop of links ends here too.
constexpr int MAX_DEPTH = 8;

// One line of the mark: the path, a nul, then its time and size or "-" when it is missing.
bool describe(const char* path, std::string& out, struct stat& st) {
    if (::stat(path, &st) != 0) {
        out += '-';
        return false;
    }
    // Modification time and size: fontconfig takes a folder for unchanged on the same.
    out += std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + ' ' +
           std::to_string(st.st_size);
    return true;
}

void add(std::string& out, const fs::path& path, int depth) {
    out += path.string();
    out += '\0';
    struct stat st {};
    const bool found = describe(path.c_str(), out, st);
    out += '\n';
    if (!found || !S_ISDIR(st.st_mode) || depth >= MAX_DEPTH)
        return;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec))
            folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders)
        add(out, folder, depth + 1);
}

} // namespace

bool font_stamp_holds(std::string_view stamp) {
    if (stamp.empty() || stamp.back() != '\n')
        return false;
    std::string path, now;
    while (!stamp.empty()) {
        const std::size_t nul = stamp.find('\0'), end = stamp.find('\n');
        if (nul == std::string_view::npos || nul > end)
            return false;
        path.assign(stamp.substr(0, nul));
        now.clear();
        struct stat st {};
        describe(path.c_str(), now, st);
        if (now != stamp.substr(nul + 1, end - nul - 1))
            return false;
        stamp.remove_prefix(end + 1);
    }
    return true;
}

std::string font_stamp() {
    std::string out;
    const auto home = env_path("HOME");
    std::vector<fs::path> trees{"/usr/share/fonts", "/usr/local/share/fonts",
                                "/usr/X11R6/lib/X11/fonts", "/etc/fonts", "/etc/fonts/fonts.conf"};
    if (const auto data = xdg_folder("XDG_DATA_HOME", ".local/share"))
        trees.push_back(*data / "fonts");
    if (const auto config = xdg_folder("XDG_CONFIG_HOME", ".config"))
        trees.push_back(*config / "fontconfig");
    if (home) {
        trees.push_back(*home / ".fonts");
        trees.push_back(*home / ".fonts.conf");
        trees.push_back(*home / ".fonts.conf.d");
    }
    // A configuration of its own points fontconfig elsewhere.
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (const auto value = env_path(name))
            trees.push_back(*value);
    for (const fs::path& tree : trees)
        add(out, tree, 0);
    return out;
}

} // namespace pindrel::platform
