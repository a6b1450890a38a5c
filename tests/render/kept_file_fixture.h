#pragma once
// What the tests of the files kept between starts share: a build stamp, a home of their
// own for the font folders, and whole files read and written.
#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pindrel::test {

namespace fs = std::filesystem;

inline const std::string BUILD = "qt 6\nexe /x 1 2 3 4\n";

// HOME and the XDG folders set for one scope, and put back after.
class ScopedHome {
public:
    explicit ScopedHome(const fs::path& home) {
        for (const char* name : NAMES) {
            _old.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                           : std::nullopt);
            qunsetenv(name);
        }
        qputenv("HOME", QByteArray::fromStdString(home.string()));
    }
    ~ScopedHome() {
        for (std::size_t i = 0; i < std::size(NAMES); ++i)
            if (_old[i])
                qputenv(NAMES[i], *_old[i]);
            else
                qunsetenv(NAMES[i]);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    static constexpr const char* NAMES[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    std::vector<std::optional<QByteArray>> _old;
};

inline std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_all(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace pindrel::test
