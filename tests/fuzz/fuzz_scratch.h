#pragma once
// A private folder for the files of one fuzzing process, removed at its end.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace pindrel::fuzz {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pindrel-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort(); // no folder, no meaningful run
        }
        _path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// libFuzzer reports an abort with the input that caused it.
inline void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace pindrel::fuzz
