#pragma once
// The user's own font folder, made below a test's folder: the environment points the
// font mark there for one scope. Each system's cache_files test defines it, as the folder
// and the variables that lead to it differ.
#include <filesystem>
#include <memory>

namespace pindrel::testing {

class UserFonts {
public:
    explicit UserFonts(const std::filesystem::path& home);
    ~UserFonts();
    UserFonts(const UserFonts&) = delete;
    UserFonts& operator=(const UserFonts&) = delete;

    // Where a font installed for this user alone goes; made, and empty.
    const std::filesystem::path& folder() const { return _folder; }
    // Sets the times of the folder (and of the folders below it) an hour back, so the
    // next change shows whatever the file system's clock resolution.
    void settle() const;

private:
    struct Environment;
    std::unique_ptr<Environment> _environment;
    std::filesystem::path _folder;
};

} // namespace pindrel::testing
