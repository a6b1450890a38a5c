#pragma once
// What the tests of the files kept between starts share: a build stamp, a home of their
// own for the font folders, and whole files read and written (the core tests' helpers).
#include "../core/scratch_dir.h"

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>
#include <optional>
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

using testing::read_bytes;
using testing::write_bytes;

} // namespace pindrel::test
