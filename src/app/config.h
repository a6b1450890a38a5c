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
    void save() const; // straight into the file; failures are ignored
    bool save_checked() const; // the same, telling whether the file was written
    void set_autostart(bool enabled);

    std::filesystem::path path;
    bool autostart = false;
    std::string style = "skeuo";
    std::string color = "yellow";
    std::string font = "auto";
};

} // namespace pindrel
