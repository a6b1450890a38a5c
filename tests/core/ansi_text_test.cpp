// Stored files in an ANSI code page, or UTF-8 with damaged bytes: what text they give, that
// their notes open, and that the first save keeps their bytes aside, byte for byte.
#include "core/os/ansi_text.h"
#include "core/store/closed_notes.h"
#include "core/store/config.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

const std::string FFFD = "\xEF\xBF\xBD";

// The set-aside copies in `dir`: "<stem>.<kind>-<time>.json".
std::vector<fs::path> set_aside_copies(const fs::path& dir, const std::string& stem) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(stem + ".") && name.find('-') != name.npos) {
            files.push_back(e.path());
        }
    }
    return files;
}

} // namespace

TEST(AnsiText, DecodesAsTheGivenCodePageThenGb18030ThenCp1252) {
    const bool gb18030 = platform::code_page_text("\x95\x32\x82\x36", 54936).has_value();
    struct Case {
        const char* what;
        std::string bytes;
        unsigned code_page;
        std::string text;
    };
    const Case cases[] = {
        {"cp1252 letter", "caf\xE9", 0, "café"},
        {"cp1252 punctuation", "\x80 \x93x\x94", 0, "€ “x”"},
        {"GBK", "\xC2\xF2\xB2\xCB", 0, "买菜"},
        // U+20000; a system without GB18030 (Wine 8) has GBK alone, and then cp1252.
        {"GB18030 four-byte", "\x95\x32\x82\x36", 0, gb18030 ? "\xF0\xA0\x80\x80" : "•2‚6"},
        {"GB18030 two-byte beside ASCII", "a\xA8\xA6", 0, "aé"},
        // A lead byte cut off at the end is no GB18030; cp1252 takes every byte but five.
        {"cut GBK sequence", "\xC2", 0, "Â"},
        {"bytes cp1252 lacks", "\x81\x8D\x8F\x90\x9D\"", 0,
         FFFD + FFFD + FFFD + FFFD + FFFD + "\""},
        // The system's own page first: a Chinese system reads GBK, a Western one cp1252,
        // as their editors wrote them.
        {"GBK on a Chinese system", "\xC2\xF2\xB2\xCB", 936, "买菜"},
        {"GBK on a Western system", "\xC2\xF2\xB2\xCB", 1252, "Âò²Ë"},
        {"cp1252 on a Chinese system", "caf\xE9\"", 936, "café\""},
        {"bytes cp1252 lacks on a Western system", "\x81", 1252, FFFD},
        {"empty", "", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ansi_text(c.bytes, c.code_page), c.text) << c.what;
    }
    EXPECT_FALSE(platform::code_page_text("\xC2", 936)) << "a cut sequence";
}

// The table of stored files: each opens its notes with their text, reads as repaired, and
// the first save sets the original bytes aside before it writes the notes as UTF-8.
TEST(AnsiText, NotesFileInAnAnsiCodePageOpensAndIsKeptAside) {
    const bool gb18030 = platform::code_page_text("\x95\x32\x82\x36", 54936).has_value();
    struct Case {
        const char* what;
        std::string text_bytes;             // the bytes of note 1's text inside the file
        std::string text;                   // what it reads as with no ANSI page, or a Chinese one
        std::optional<std::string> western; // ...on a system whose ANSI page is cp1252
    };
    const Case cases[] = {
        {"cp1252", "caf\xE9 \x80", "café €", std::nullopt},
        {"GBK", "\xC2\xF2\xB2\xCB", "买菜", "Âò²Ë"},
        {"GB18030 four-byte", "\x95\x32\x82\x36", gb18030 ? "\xF0\xA0\x80\x80" : "•2‚6", "•2‚6"},
        // Valid UTF-8 around one stray byte: UTF-8 with damage, not an ANSI file.
        {"mixed valid UTF-8 and a stray byte", "中文 caf\xE9!", "中文 caf" + FFFD + "!",
         std::nullopt},
        {"bytes no decoder takes", "\x81\x8D\x8F\x90\x9D", FFFD + FFFD + FFFD + FFFD + FFFD,
         std::nullopt},
    };
    const unsigned page = platform::active_code_page();
    for (const Case& c : cases) {
        ScratchDir dir;
        const NotePaths paths = NotePaths::in(dir.path());
        const std::string bytes =
            "[{\"id\": 1, \"text\": \"" + c.text_bytes + "\"}, {\"id\": 2, \"text\": \"b\"}]";
        write_bytes(paths.notes, bytes);
        NotesFile file(paths);
        NoteList notes = file.load();
        EXPECT_EQ(file.notes_reading(), Reading::repaired) << c.what;
        ASSERT_EQ(records_to_open(notes).size(), 2u) << c.what;
        if (page == 1252 && c.western) {
            EXPECT_EQ(notes.front()["text"], *c.western) << c.what;
        } else if (page == 0 || page == 936 || page == 54936 || page == 1252) {
            EXPECT_EQ(notes.front()["text"], c.text) << c.what;
        }
        EXPECT_EQ(notes.back()["text"], "b") << c.what;

        ASSERT_TRUE(file.save(notes, false)) << c.what;
        const auto copies = set_aside_copies(dir.path(), "notes");
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_EQ(read_bytes(copies.front()), bytes) << c.what;
        NotesFile again(paths);
        EXPECT_EQ(again.load(), notes) << c.what;
        EXPECT_EQ(again.notes_reading(), Reading::faithful) << c.what;
    }
}

// The settings and the closed notes take the same reading and keep their bytes the same way.
TEST(AnsiText, SettingsAndClosedNotesInCp1252AreReadAndKeptAside) {
    ScratchDir dir;
    const std::string settings = "{\"font\": \"Caf\xE9 Sans\"}";
    write_bytes(dir / "config.json", settings);
    Config config(dir / "config.json");
    EXPECT_EQ(config.font, "Café Sans");
    EXPECT_TRUE(config.save_checked());
    auto copies = set_aside_copies(dir.path(), "config");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_bytes(copies.front()), settings);

    const std::string closed = "[{\"closed_at\": \"2026-12-20T10:00:00\", \"note\": {\"id\": 7, "
                               "\"text\": \"d\xE9j\xE0\"}}]";
    write_bytes(dir / "notes.closed.json", closed);
    ClosedNotes list(dir.path());
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries().front().record["text"], "déjà");
    EXPECT_TRUE(list.add(Json{{"id", 8}}, "2026-12-21T10:00:00"));
    copies = set_aside_copies(dir.path(), "notes.closed");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_bytes(copies.front()), closed);
}
