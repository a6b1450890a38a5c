// The real program never loses bytes a user or another program stored: a notes file it can
// read only with repairs, and a version another program put in its place while the notes
// were open, both stay in the data folder byte for byte after the program has saved.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace pindrel::e2e {
namespace {

class SetAsideCopies : public ::testing::Test {
protected:
    fs::path notes() const { return home.data_dir() / "notes.json"; }

    std::optional<std::string> text_of(long long id) const { return stored_text_of(notes(), id); }

    std::vector<std::string> files_holding(const std::string& bytes) const {
        return e2e::files_holding(home.data_dir(), bytes);
    }

    // Clicks into the body of `note`, gives it the keyboard and moves the text cursor to
    // the end of its text.
    void focus_body(const Window& note) {
        const QPoint click = note.geometry.topLeft() + NOTE_BODY.center();
        ASSERT_EQ(x.click_to_focus(click, note), 0);
        ASSERT_EQ(x.xdotool({"key", "ctrl+End"}), 0);
    }

    int type(const std::string& ascii) { return x.xdotool({"type", "--delay", "40", ascii}); }

    XServer x;
    Sandbox home;
};

TEST_F(SetAsideCopies, ANotesFileReadOnlyWithRepairsStaysWholeAfterAnEditAndQuit) {
    // One integer beyond 64 bits, no backup: the notes open, and the number cannot be
    // written back as it was.
    const std::string original = "[{\"id\": 1, \"text\": \"first\", \"x\": 120, \"y\": 140, "
                                 "\"rev\": 18446744073709551616},\n"
                                 " {\"id\": 2, \"text\": \"second\", \"x\": 600, \"y\": 140}]";
    write_text(notes(), original);

    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(wins) << app.stderr_text();
    std::optional<Window> first;
    for (const Window& w : *wins)
        if (w.geometry.topLeft() == QPoint(120, 140))
            first = w;
    ASSERT_TRUE(first) << "note 1 is not at its place";

    focus_body(*first);
    ASSERT_EQ(type("z"), 0);
    ASSERT_TRUE(wait_until([&] { return text_of(1) == "firstz"; }, 10s))
        << text_of(1).value_or("<no text>");
    EXPECT_EQ(app.stop(SIGTERM), 0);

    // Both notes are stored, the edit with them, and the original bytes are set aside.
    EXPECT_EQ(text_of(1), "firstz");
    EXPECT_EQ(text_of(2), "second");
    const std::vector<std::string> copies = files_holding(original);
    ASSERT_FALSE(copies.empty()) << "the original bytes are gone";
    EXPECT_TRUE(std::any_of(copies.begin(), copies.end(), [](const std::string& n) {
        return n.starts_with("notes.unreadable-");
    })) << copies.front();
}

// How another program puts its version of notes.json in place.
enum class Outside {
    renamed_over,     // written beside it, then renamed over it (sync tools, most editors)
    written_in_place, // the same file emptied and written again, to the same size
};

class OutsideVersion : public SetAsideCopies, public ::testing::WithParamInterface<Outside> {};

TEST_P(OutsideVersion, IsKeptAsideBeforeTheNextKeyIsSaved) {
    const std::string seed = "[{\"id\": 1, \"text\": \"\"}]";
    write_text(notes(), seed);
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    focus_body(wins->front());

    // The program's own save first: notes.json is then the file it last wrote.
    ASSERT_EQ(type("a"), 0);
    ASSERT_TRUE(wait_until([&] { return text_of(1) == "a"; }, 10s))
        << text_of(1).value_or("<no text>");
    const std::string own = read_text(notes()).value();

    std::string other = own;
    const std::string mine = "\"text\": \"a\"";
    ASSERT_NE(other.find(mine), std::string::npos) << own;
    if (GetParam() == Outside::renamed_over) {
        other.replace(other.find(mine), mine.size(), "\"text\": \"from the other computer\"");
        const fs::path beside = home.data_dir() / ".notes.json.sync-part";
        write_text(beside, other);
        fs::rename(beside, notes());
    } else {
        other.replace(other.find(mine), mine.size(), "\"text\": \"q\"");
        ASSERT_EQ(other.size(), own.size());
        write_text(notes(), other);
    }

    ASSERT_EQ(type("b"), 0);
    ASSERT_TRUE(wait_until([&] { return text_of(1) == "ab"; }, 10s))
        << text_of(1).value_or("<no text>");
    const std::vector<std::string> copies = files_holding(other);
    ASSERT_EQ(copies.size(), 1u) << "the other version is gone";
    EXPECT_TRUE(copies.front().starts_with("notes.changed-")) << copies.front();
    // Never made the backup: that still holds the notes the program read.
    EXPECT_EQ(read_text(home.data_dir() / "notes.backup.json"), seed);

    EXPECT_EQ(app.stop(SIGTERM), 0);
    EXPECT_EQ(text_of(1), "ab");
    EXPECT_EQ(files_holding(other).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, OutsideVersion,
                         ::testing::Values(Outside::renamed_over, Outside::written_in_place),
                         [](const ::testing::TestParamInfo<Outside>& info) {
                             return info.param == Outside::renamed_over ? "RenamedOver"
                                                                        : "WrittenInPlace";
                         });

} // namespace
} // namespace pindrel::e2e
