// Notes files the real program did not write: one saved by an editor in an ANSI code page,
// and one holding records of odd shapes. Every note opens at its place with its text, the
// next save writes UTF-8, and the original bytes stay in the data folder byte for byte.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>

namespace pindrel::e2e {
namespace {

class OddFiles : public ::testing::Test {
protected:
    fs::path notes() const { return home.data_dir() / "notes.json"; }

    std::optional<std::string> text_of(long long id) const { return stored_text_of(notes(), id); }

    std::vector<std::string> files_holding(const std::string& bytes) const {
        return e2e::files_holding(home.data_dir(), bytes);
    }

    static std::optional<Window> at(const std::vector<Window>& wins, QPoint place) {
        for (const Window& w : wins)
            if (w.geometry.topLeft() == place)
                return w;
        return std::nullopt;
    }

    // Types `ascii` at the end of the body of `note`.
    void type_into(const Window& note, const std::string& ascii) {
        const QPoint click = note.geometry.topLeft() + NOTE_BODY.center();
        ASSERT_EQ(x.click_to_focus(click, note), 0);
        ASSERT_EQ(x.xdotool({"key", "ctrl+End"}), 0);
        ASSERT_EQ(x.xdotool({"type", "--delay", "40", ascii}), 0);
    }

    XServer x;
    Sandbox home;
};

struct AnsiCase {
    const char* name;
    std::string first, second;           // the texts' bytes in the file
    std::string first_text, second_text; // ...as UTF-8
};

class AnsiNotesFile : public OddFiles, public ::testing::WithParamInterface<AnsiCase> {};

TEST_P(AnsiNotesFile, OpensItsNotesAtTheirPlacesWithTheirText) {
    const AnsiCase& c = GetParam();
    const std::string original = "[{\"id\": 1, \"text\": \"" + c.first +
                                 "\", \"x\": 120, \"y\": 140},\r\n"
                                 " {\"id\": 2, \"text\": \"" +
                                 c.second + "\", \"x\": 600, \"y\": 140}]";
    write_text(notes(), original);

    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(wins) << app.stderr_text();
    const std::optional<Window> first = at(*wins, QPoint(120, 140));
    ASSERT_TRUE(first) << "note 1 is not at its place";
    ASSERT_TRUE(at(*wins, QPoint(600, 140))) << "note 2 is not at its place";

    // The key lands after the text the note shows.
    type_into(*first, "z");
    ASSERT_TRUE(wait_until([&] { return text_of(1) == c.first_text + "z"; }, 10s))
        << text_of(1).value_or("<no text>");
    EXPECT_EQ(text_of(2), c.second_text);
    EXPECT_EQ(app.stop(SIGTERM), 0);

    const std::vector<std::string> copies = files_holding(original);
    ASSERT_EQ(copies.size(), 1u) << "the original bytes are gone";
    EXPECT_TRUE(copies.front().starts_with("notes.unreadable-")) << copies.front();
    EXPECT_EQ(text_of(1), c.first_text + "z");
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, AnsiNotesFile,
    ::testing::Values(AnsiCase{"cp1252", "caf\xE9", "na\xEFve \x80", "café", "naïve €"},
                      AnsiCase{"GBK", "\xC2\xF2\xB2\xCB", "\xD0\xB4\xD0\xC5", "买菜", "写信"}),
    [](const ::testing::TestParamInfo<AnsiCase>& info) { return std::string(info.param.name); });

// The hidden-record table: records that used to stay in the file without a window.
TEST_F(OddFiles, EveryNoteLikeRecordOpens) {
    const std::string original =
        "[{\"id\": 0, \"text\": \"zero\", \"x\": 460, \"y\": 20},\n"
        " {\"id\": -1, \"text\": \"minus one\", \"x\": 820, \"y\": 20},\n"
        " {\"id\": 1.0, \"text\": \"one\", \"x\": 100, \"y\": 420},\n"
        " {\"id\": 9223372036854775808, \"text\": \"two to the 63\", \"x\": 460, \"y\": 420},\n"
        " {\"id\": 7, \"text\": \"x in a string\", \"x\": \"100\", \"y\": 20},\n"
        " {\"id\": 8, \"text\": 12, \"x\": 820, \"y\": 420}]";
    write_text(notes(), original);

    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 6);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(wins->size(), 6u);
    for (const QPoint place : {QPoint(460, 20), QPoint(820, 20), QPoint(100, 420), QPoint(460, 420),
                               QPoint(100, 20), QPoint(820, 420)})
        EXPECT_TRUE(at(*wins, place)) << "no note at " << place.x() << "," << place.y();

    // The number stored as its text shows as "12": a key lands after it.
    const std::optional<Window> twelve = at(*wins, QPoint(820, 420));
    ASSERT_TRUE(twelve);
    type_into(*twelve, "z");
    ASSERT_TRUE(wait_until([&] { return text_of(8) == "12z"; }, 10s))
        << text_of(8).value_or("<no text>");
    EXPECT_EQ(app.stop(SIGTERM), 0);

    // Every note is in the saved file under an id of its own; what was not edited stays as
    // stored, and the bytes read are set aside.
    const std::optional<Json> saved = read_json(notes());
    ASSERT_TRUE(saved && saved->is_array() && saved->size() == 6u)
        << read_text(notes()).value_or("");
    std::set<long long> ids;
    std::set<std::string> texts;
    for (const Json& r : *saved) {
        ASSERT_TRUE(r["id"].is_number()) << r.dump();
        const double id = r["id"].get<double>();
        EXPECT_TRUE(id >= 1 && id < 9007199254740992.0 && id == static_cast<long long>(id))
            << r.dump();
        ids.insert(static_cast<long long>(id));
        texts.insert(r["text"].is_string() ? r["text"].get<std::string>() : r["text"].dump());
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(texts, (std::set<std::string>{"zero", "minus one", "one", "two to the 63",
                                            "x in a string", "12z"}));
    EXPECT_EQ(stored_entry(notes(), 7).value_or(Json())["x"], "100");
    EXPECT_EQ(files_holding(original).size(), 1u) << "the original bytes are gone";
}

} // namespace
} // namespace pindrel::e2e
