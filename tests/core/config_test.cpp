/*
 * Checks how settings are read from a JSON file and written back, using a fresh scratch folder for
 * each case. Constructing a Config does the reading, and a bad file yields defaults instead of an
 * error. Saving writes a fixed layout, reports failure through save_checked, and first moves aside
 * a file whose content would otherwise be lost. Most checks reduce a Config to a Settings value,
 * so that all four settings are compared at once.
 */
#include "core/store/config.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pindrel;
using namespace std::string_literals;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace {

// The comparable part of a Config: its path is left out, so configs read from different places can
// be equal.
struct Settings {
    bool autostart;
    std::string style, color, font;
    bool operator==(const Settings&) const = default;
};

Settings of(const Config& c) {
    return {c.autostart, c.style, c.color, c.font};
}

// Lets GoogleTest print the values when a comparison fails; it finds the operator because it
// shares a namespace with Settings.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << s.autostart << " " << s.style << " " << s.color << " " << s.font;
}

const Settings DEFAULTS{false, "skeuo", "yellow", "auto"};

} // namespace

TEST(Config, ReadingRules) {
    struct Case {
        std::optional<std::string> file; // empty: no file
        Settings expected;
    };
    // A color counts only if the style in force has it, and each style has its own default: yellow
    // for skeuo, light for glass, rice for ink. So ink with yellow becomes rice. An unknown style
    // falls back to skeuo before the color is judged: with neon, pink survives but dusk turns into
    // yellow. The font is taken as it stands, even when empty. Of a repeated member the last one
    // wins.
    const Case cases[] = {
        {std::nullopt, DEFAULTS},
        {R"({"autostart": true, "style": "glass", "color": "dusk", "font": "楷体"})",
         {true, "glass", "dusk", "楷体"}},
        {R"({"style": "ink", "color": "yellow"})", {false, "ink", "rice", "auto"}},
        {R"({"style": "glass"})", {false, "glass", "light", "auto"}},
        {R"({"style": "neon", "color": "pink"})", {false, "skeuo", "pink", "auto"}},
        {R"({"style": "neon", "color": "dusk"})", {false, "skeuo", "yellow", "auto"}},
        {R"({"color": "jade"})", {false, "skeuo", "yellow", "auto"}},
        {R"({"font": "Some Family", "extra": [1]})", {false, "skeuo", "yellow", "Some Family"}},
        {R"({"font": ""})", {false, "skeuo", "yellow", ""}},
        // Members of another type count as absent.
        {R"({"style": 5, "color": "pink"})", {false, "skeuo", "pink", "auto"}},
        {R"({"style": ["ink"], "color": 3, "font": null})", DEFAULTS},
        {R"({"style": "ink", "color": null})", {false, "ink", "rice", "auto"}},
        {R"({"autostart": false})", DEFAULTS},
        {R"({"autostart": 1})", DEFAULTS},
        {R"({"autostart": "yes"})", DEFAULTS},
        {R"({"autostart": "no"})", DEFAULTS},
        {R"({"autostart": null})", DEFAULTS},
        {R"({"autostart": [true]})", DEFAULTS},
        // Unreadable or not an object: every default stands.
        {R"([{"style": "ink"}])", DEFAULTS},
        {R"("ink")", DEFAULTS},
        {R"({"style": "ink", "style": "glass"})", {false, "glass", "light", "auto"}},
        {R"({"style": "ink")", DEFAULTS},
        {"{\"font\": \"Caf\xE9\"}", {false, "skeuo", "yellow", "Café"}}, // cp1252
        {"\xEF\xBB\xBF{\"style\": \"ink\"}", {false, "ink", "rice", "auto"}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        if (c.file) {
            write_bytes(dir / "config.json", *c.file);
        }
        const Config config(dir / "config.json");
        EXPECT_EQ(of(config), c.expected) << c.file.value_or("(no file)");
        EXPECT_EQ(config.path, dir / "config.json");
        if (!c.file) {
            EXPECT_FALSE(std::filesystem::exists(dir / "config.json")); // reading writes nothing
        }
    }
}

TEST(Config, SaveWritesTheFourSettingsInOrderAndDropsTheRest) {
    ScratchDir dir;
    // The members stand in another order than the saved one, autostart is missing and "legacy" is
    // unknown, so the expected bytes show the order, the filled-in default and the dropped member.
    write_bytes(dir / "config.json",
                R"({"font": "黑体", "legacy": true, "color": "jade", "style": "ink"})");
    Config config(dir / "config.json");
    config.color = "rice";
    ASSERT_TRUE(config.save_checked());
    // Compared byte for byte: CR LF line ends, two spaces of indent, the font name unescaped, and
    // no line end after the closing brace.
    EXPECT_EQ(read_bytes(dir / "config.json"), "{\r\n"
                                               "  \"autostart\": false,\r\n"
                                               "  \"style\": \"ink\",\r\n"
                                               "  \"color\": \"rice\",\r\n"
                                               "  \"font\": \"黑体\"\r\n"
                                               "}");
    EXPECT_EQ(of(Config(dir / "config.json")), of(config));
}

TEST(Config, FailedSaveChangesNothingInMemory) {
    ScratchDir dir;
    // A folder under the file's name can be neither read nor replaced, so the config starts from
    // the defaults and every save fails.
    std::filesystem::create_directory(dir / "config.json");
    Config config(dir / "config.json");
    config.style = "glass";
    config.color = "dusk";
    EXPECT_FALSE(config.save_checked());
    config.save(); // ignored, no throw
    EXPECT_EQ(of(config), (Settings{false, "glass", "dusk", "auto"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "config.json"));

    // Saving does not create a missing parent folder; it fails.
    Config nowhere(dir / "missing" / "config.json");
    EXPECT_FALSE(nowhere.save_checked());
}

// A settings file that the next save could not give back as it was is set aside first.
TEST(Config, BadFileIsKeptAsideBeforeTheFirstSave) {
    // Some of these still load with usable values. The repeated style reads as glass, but a save
    // writes a single style, so "ink" would be gone without the copy.
    const std::string cases[] = {
        R"({"style": "ink")",    "{\"font\": \"\xB0\xC5\"}",
        R"([{"style": "ink"}])", R"({"style": "ink", "style": "glass"})",
        R"({"font": "\ud800"})",
    };
    for (const std::string& bytes : cases) {
        ScratchDir dir;
        write_bytes(dir / "config.json", bytes);
        Config config(dir / "config.json");
        ASSERT_TRUE(config.save_checked()) << bytes;
        // By now the file is the config's own output, so this save must not set anything aside;
        // the count of one below depends on that.
        ASSERT_TRUE(config.save_checked()) << bytes;
        std::vector<std::filesystem::path> kept;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path().filename().string().starts_with("config.unreadable-")) {
                kept.push_back(e.path());
            }
        }
        ASSERT_EQ(kept.size(), 1u) << bytes;
        EXPECT_EQ(read_bytes(kept.front()), bytes);
        // The settings in use were saved in place of the bad file and read back the same.
        EXPECT_EQ(of(Config(dir / "config.json")), of(config)) << bytes;
    }
    // A good file is only rewritten.
    ScratchDir dir;
    // An unknown member is dropped by the save, but that alone is no reason to keep the old file.
    write_bytes(dir / "config.json", R"({"style": "ink", "extra": 1})");
    Config config(dir / "config.json");
    ASSERT_TRUE(config.save_checked());
    // Counts the entries in the folder: one means that only config.json is there, with no kept
    // copy and no temporary file left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}
