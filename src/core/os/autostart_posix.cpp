#include "core/os/autostart_posix.h"
#include "core/os/autostart.h"
#include "core/os/durable_file.h"
#include "core/os/xdg_folder_posix.h"

#include <cstdlib>
#include <system_error>

namespace pindrel::platform {

namespace {

// The quoting layer of an Exec argument: these four are special inside double quotes.
std::string quote_argument(std::string_view arg) {
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

// The string layer of a desktop entry value, undone by readers before the quoting layer;
// a line break would otherwise end the entry's line.
std::string escape_string_value(std::string_view value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Field codes are expanded over the whole line, quoted parts included.
std::string double_percent(std::string_view value) {
    std::string out;
    for (char c : value) {
        out += c;
        if (c == '%') {
            out += '%';
        }
    }
    return out;
}

} // namespace

std::filesystem::path xdg_autostart_dir() {
    const auto config = xdg_folder("XDG_CONFIG_HOME", ".config");
    return config ? *config / "autostart" : std::filesystem::path();
}

std::string desktop_exec_value(std::string_view exe) {
    return escape_string_value(double_percent(quote_argument(exe)));
}

std::string desktop_entry_text(std::string_view exe) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pindrel\n"
           "Exec=" +
           desktop_exec_value(exe) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool register_autostart_in(const std::filesystem::path& dir, bool enabled, std::string_view exe) {
    std::error_code ec;
    if (!enabled) {
        // Without a folder (no home, or a file in its place) no entry can exist that
        // would start the program: there is nothing to remove, so off has taken.
        if (dir.empty()) {
            return true;
        }
        std::filesystem::remove(dir / AUTOSTART_FILE, ec);
        return !ec || ec == std::errc::not_a_directory;
    }
    if (dir.empty() || exe.empty()) {
        return false;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return false;
    }
    // Temporary file and one rename, so a session start never reads a half-written entry.
    // The user's umask decides who may read it, as for the desktop's other entries.
    return write_file_atomically(dir / AUTOSTART_FILE, desktop_entry_text(exe), true,
                                 FileAccess::umask_chosen);
}

std::string executable_path() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string exe_path_for_autostart() {
    const std::string exe = executable_path();
    return exe.empty() ? std::string() : quote_argument(exe);
}

bool autostart_registered() {
    const std::filesystem::path dir = xdg_autostart_dir();
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_regular_file(dir / AUTOSTART_FILE, ec);
}

bool register_autostart(bool enabled) {
    return register_autostart_in(xdg_autostart_dir(), enabled, executable_path());
}

} // namespace pindrel::platform
