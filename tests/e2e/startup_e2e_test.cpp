// Start-up of the real program: the first note, the single-instance guard, a data folder
// that cannot be made, and what a start keeps in the cache folder.
#include "harness.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

// The notes file after the very first start: one new note, in the stored text form. The
// same bytes are the checked-in fixture that the core and Windows tests compare against.
const std::string FIRST_NOTES = [] {
    const char* data = std::getenv("PINDREL_TEST_DATA");
    return read_text(fs::path(data ? data : "") / "first_start_notes.json")
        .value_or("<no fixture>");
}();

// Name, size and modification time of every file in a folder, to prove nothing changed.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> listing(const fs::path& dir) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file())
            out[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    }
    return out;
}

class StartupTest : public ::testing::Test {
protected:
    XServer x;
    Sandbox home;
    fs::path notes() const { return home.data_dir() / "notes.json"; }
};

TEST_F(StartupTest, FirstStartOpensOneNewNoteAndStoresIt) {
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << "windows of the program: " << x.windows(app.pid()).size()
                      << ", stderr: " << app.stderr_text();
    EXPECT_EQ(wins->front().geometry, QRect(170, 156, 340, 380));

    // The record is stored before its window exists.
    EXPECT_EQ(read_text(notes()).value_or("<missing>"), FIRST_NOTES);
    EXPECT_FALSE(fs::exists(home.data_dir() / "notes.backup.json"));
    EXPECT_FALSE(fs::exists(home.data_dir() / "notes.json.tmp"));
    EXPECT_FALSE(fs::exists(home.data_dir() / "config.json"));
    EXPECT_TRUE(app.running());
}

TEST_F(StartupTest, WithoutAppdataTheDataFolderIsInTheXdgDataHome) {
    Process app = start_program(x, home, {{"APPDATA", std::nullopt}});
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    EXPECT_EQ(read_text(home.home() / "data" / "Pindrel" / "notes.json").value_or("<missing>"),
              FIRST_NOTES);
    EXPECT_FALSE(fs::exists(notes()));
    EXPECT_FALSE(fs::exists(home.home() / "Pindrel"));
}

TEST_F(StartupTest, SecondStartEndsAtOnceWithoutWindowOrWriteAndTheFirstShowsItsList) {
    Process first = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(first.pid(), 1)) << first.stderr_text();
    ASSERT_TRUE(wait_until([&] { return read_text(notes()) == FIRST_NOTES; }));
    const auto before = listing(home.data_dir());

    Process second = start_program(x, home);
    auto status = second.wait(5s);
    ASSERT_TRUE(status) << "the second instance is still running";
    EXPECT_EQ(*status, 0) << second.stderr_text();
    EXPECT_EQ(x.windows(second.pid()).size(), 0u);
    // The first instance's note and the notes list it opened at the second start's call.
    EXPECT_TRUE(x.wait_for_windows(first.pid(), 2)) << "no notes list";
    EXPECT_EQ(x.windows().size(), 2u);
    EXPECT_EQ(listing(home.data_dir()), before);
    EXPECT_FALSE(fs::exists(home.data_dir() / "config.json"));
    EXPECT_TRUE(first.running());
}

// The cache folder holds the first cards and no picture of a note's text: the body.bin
// that earlier builds kept there goes at the next start.
TEST_F(StartupTest, CacheFolderKeepsCardsAndDropsAnOldBody) {
    write_text(notes(),
               Json::array({{{"id", 1}, {"text", "milk, bread"}, {"mode", "note"}}}).dump());
    const fs::path folder = home.home() / "cache" / "pindrel";
    write_text(folder / "body.bin", "PNDRBODY and the pixels of a note's text");
    auto names = [&] {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            out.push_back(entry.path().filename().string());
        return out;
    };
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    EXPECT_TRUE(
        wait_until([&] { return names().size() == 1 && !fs::exists(folder / "body.bin"); }));
    EXPECT_EQ(app.stop(), 0) << app.stderr_text();
    const std::vector<std::string> kept = names();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().rfind("card-", 0), 0u) << kept.front();
}

// A data folder that cannot be created: the program cannot go on, ends with status 1
// and says why in one line.
struct BlockedFolder {
    const char* name;
    // Relative to the sandbox root; "file" is a regular file there.
    std::optional<std::string> appdata;
    std::optional<std::string> home;
};

class BlockedDataFolderTest : public ::testing::TestWithParam<BlockedFolder> {
protected:
    XServer x;
    Sandbox sandbox;
};

TEST_P(BlockedDataFolderTest, EndsWithStatusOneAndOneLineOnStderr) {
    const BlockedFolder& c = GetParam();
    write_text(sandbox.root() / "file", "not a folder\n");
    EnvChanges env;
    env["APPDATA"] = c.appdata ? std::optional<std::string>((sandbox.root() / *c.appdata).string())
                               : std::nullopt;
    if (c.home) {
        env["HOME"] = (sandbox.root() / *c.home).string();
        env["XDG_DATA_HOME"] = std::nullopt; // its default is under the home folder
    }

    Process app = start_program(x, sandbox, env);
    auto status = app.wait(10s);
    ASSERT_TRUE(status) << "still running; windows: " << x.windows(app.pid()).size();
    EXPECT_EQ(*status, 1);
    const std::string err = app.stderr_text();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n') << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_GT(err.size(), 1u);
    EXPECT_EQ(read_text(sandbox.root() / "file"), "not a folder\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedDataFolderTest,
    ::testing::Values(BlockedFolder{"AppdataUnderAFile", "file/appdata", std::nullopt},
                      BlockedFolder{"AppdataIsAFile", "file", std::nullopt},
                      BlockedFolder{"HomeUnderAFile", std::nullopt, "file/home"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pindrel::e2e
