#pragma once
// The four settings and their reading rules, kept in "config.json".
#include <filesystem>
#include <string>

namespace pindrel {

class Config {
public:
    static constexpr const char* RUN_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr const char* RUN_NAME = "Pindrel";

    explicit Config(std::filesystem::path path); // defaults, then load()
    void load();
    void save() const;         // replaces the file in one step; failures are ignored
    bool save_checked() const; // the same, telling whether the file was written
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
};

} // namespace pindrel
