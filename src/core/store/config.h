#pragma once
// The four settings and their reading rules, kept in "config.json".
#include <filesystem>
#include <string>

namespace pindrel {

class Config {
public:
    explicit Config(std::filesystem::path path); // defaults, then load()
    void load();
    // Replaces the file in one step; failures are ignored. A file that was read only with
    // repairs or not at all is first set aside (see set_aside.h); if it cannot be,
    // nothing is written.
    void save();
    bool save_checked(); // the same, telling whether the file was written
    void set_autostart(bool enabled);

    static constexpr bool DEFAULT_AUTOSTART = false;
    static constexpr const char* DEFAULT_STYLE = "skeuo";
    static constexpr const char* DEFAULT_COLOR = "yellow";
    static constexpr const char* DEFAULT_FONT = "auto";

    std::filesystem::path path;
    bool autostart = DEFAULT_AUTOSTART;
    std::string style = DEFAULT_STYLE;
    std::string color = DEFAULT_COLOR;
    std::string font = DEFAULT_FONT;

private:
    bool _keep_before_save = false; // the file's bytes would be lost by the next save
};

} // namespace pindrel
