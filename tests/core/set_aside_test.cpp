#include "core/store/set_aside.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>
#include <string>

using namespace pindrel;
using namespace std::string_literals;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// The local date and time of `when` as the names carry it.
std::string stamp_of(std::time_t when) {
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&when));
    return buf;
}

} // namespace

TEST(KeepAside, CopiesEveryByteUnderANewDatedName) {
    ScratchDir dir;
    const std::string bytes = "[{\"id\": 1, \"text\": \"caf\xE9\"}]\0\r\n\xFF"s;
    write_bytes(dir / "notes.json", bytes);
    const std::time_t when = std::time(nullptr);
    const auto kept = set_aside(dir / "notes.json", "unreadable", when);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->parent_path(), dir.path());
    EXPECT_EQ(kept->filename().string(), "notes.unreadable-" + stamp_of(when) + ".json");
    EXPECT_TRUE(std::regex_match(kept->filename().string(),
                                 std::regex(R"(notes\.unreadable-\d{8}-\d{6}\.json)")));
    EXPECT_EQ(read_bytes(*kept), bytes);
    EXPECT_EQ(read_bytes(dir / "notes.json"), bytes); // the original stays where it was

    // Other files and kinds: the kind follows the file's own name.
    write_bytes(dir / "notes.closed.json", "[]");
    const auto closed = set_aside(dir / "notes.closed.json", "changed", when);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->filename().string(), "notes.closed.changed-" + stamp_of(when) + ".json");
}

TEST(KeepAside, NeverWritesOverAnEarlierCopy) {
    ScratchDir dir;
    const std::time_t when = std::time(nullptr);
    const std::string first = "notes.unreadable-" + stamp_of(when) + ".json";
    // A copy made earlier in the same second, and a file someone put at the next name.
    write_bytes(dir / first, "earlier copy");
    write_bytes(dir / ("notes.unreadable-" + stamp_of(when) + "-2.json"), "someone's file");
    write_bytes(dir / "notes.json", "now");
    const auto kept = set_aside(dir / "notes.json", "unreadable", when);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filename().string(), "notes.unreadable-" + stamp_of(when) + "-3.json");
    EXPECT_EQ(read_bytes(*kept), "now");
    EXPECT_EQ(read_bytes(dir / first), "earlier copy");
    EXPECT_EQ(read_bytes(dir / ("notes.unreadable-" + stamp_of(when) + "-2.json")),
              "someone's file");
    // Kept again a moment later: yet another file, the earlier ones untouched.
    const auto again = set_aside(dir / "notes.json", "unreadable", when);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *kept);
    EXPECT_EQ(read_bytes(*kept), "now");
    EXPECT_EQ(names_in(dir.path()).size(), 5u);
}

TEST(KeepAside, NothingToCopyGivesNothing) {
    ScratchDir dir;
    EXPECT_FALSE(set_aside(dir / "notes.json", "unreadable"));
    fs::create_directory(dir / "config.json");
    EXPECT_FALSE(set_aside(dir / "config.json", "unreadable"));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"config.json"});
    EXPECT_FALSE(set_aside(dir / "gone" / "notes.json", "unreadable"));
}

TEST(KeepAside, BeforeAWriteOnlyWhatIsThereIsKept) {
    ScratchDir dir;
    // Nothing there: the write may go ahead, and no copy appears.
    EXPECT_TRUE(set_aside_if_present(dir / "config.json", "unreadable"));
    EXPECT_TRUE(names_in(dir.path()).empty());
    write_bytes(dir / "config.json", "{oops");
    EXPECT_TRUE(set_aside_if_present(dir / "config.json", "unreadable"));
    EXPECT_EQ(names_in(dir.path()).size(), 2u);
    // Something there that cannot be copied: the write must not go ahead.
    fs::create_directory(dir / "notes.closed.json");
    EXPECT_FALSE(set_aside_if_present(dir / "notes.closed.json", "unreadable"));
}

TEST(KeepAside, EveryCopyIsListedOnceForTheUser) {
    ScratchDir dir;
    take_set_aside_copies(); // what earlier tests left
    write_bytes(dir / "notes.json", "[");
    write_bytes(dir / "config.json", "{");
    const auto notes = set_aside(dir / "notes.json", "changed");
    const auto config = set_aside(dir / "config.json", "unreadable");
    EXPECT_FALSE(set_aside(dir / "missing.json", "unreadable")); // no copy, nothing to tell
    ASSERT_TRUE(notes && config);

    const std::vector<SetAsideCopy> copies = take_set_aside_copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].file, dir / "notes.json");
    EXPECT_EQ(copies[0].copy, *notes);
    EXPECT_EQ(copies[0].kind, "changed");
    EXPECT_EQ(copies[1].copy, *config);
    EXPECT_EQ(copies[1].kind, "unreadable");
    EXPECT_TRUE(take_set_aside_copies().empty());
}
