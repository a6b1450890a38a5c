/*
 * Follows notes through a rescue: write_rescue puts a list into the first folder that can take it,
 * read_rescues finds the lists again, and retire_rescue renames one so that it is no longer found.
 * merge_rescued then brings a rescued list into the current notes by id. The tests use real files
 * in a scratch folder.
 */
#include "core/store/rescue_file.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

NoteList notes_of(const char* json) {
    const Json list = Json::parse(json);
    return NoteList(list.begin(), list.end());
}

} // namespace

TEST(RescueFile, WrittenToTheFirstFolderThatTakesItAndReadBackOldestFirst) {
    ScratchDir dir;
    // A file where the first folder should be: it cannot be made, the next one takes the notes.
    write_bytes(dir / "blocked", "");
    const std::vector<fs::path> folders = {dir / "blocked" / "rescued", dir / "temp" / "rescued"};
    const NoteList first = notes_of(R"([{"id": 1, "text": "买菜 café"}])");
    const NoteList second = notes_of(R"([{"id": 1, "text": "买菜 café!"}, {"id": 2}])");
    // One fixed time for both writes, so the second cannot get a different name from the clock
    // alone.
    const std::time_t when = std::time(nullptr);

    const auto a = write_rescue(first, folders, when);
    const auto b = write_rescue(second, folders, when); // the same second: a numbered name
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parent_path(), folders[1]);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(read_bytes(*a), to_stored_text(first));
    // Another file in the folder, and a rescue name that holds no list, are left alone.
    write_bytes(folders[1] / "notes.json", "[]");
    write_bytes(folders[1] / "notes.rescued-20200101-000000.json", "{");

    // Both folders are searched, and the blocked one adds nothing and does not stop the search.
    // The two rescues share a second, so their order also shows that the numbered name sorts after
    // the plain one.
    const std::vector<RescuedNotes> read = read_rescues(folders);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].file, *a);
    EXPECT_EQ(read[0].notes, first);
    EXPECT_EQ(read[1].file, *b);
    EXPECT_EQ(read[1].notes, second);

    // Once restored, a rescue is kept under another name and not offered again.
    const auto retired = retire_rescue(*a);
    ASSERT_TRUE(retired);
    // The prefix is 15 characters long, and the renamed file keeps its bytes.
    EXPECT_EQ(retired->filename().string().substr(0, 15), "notes.restored-");
    EXPECT_EQ(read_bytes(*retired), to_stored_text(first));
    ASSERT_EQ(read_rescues(folders).size(), 1u);
    EXPECT_EQ(read_rescues(folders)[0].file, *b);
}

TEST(RescueFile, NoFolderTakesItNothingIsClaimed) {
    ScratchDir dir;
    write_bytes(dir / "blocked", "");
    // An empty result tells the caller that nothing was stored, both when the one folder cannot be
    // made and when there are no folders to try.
    EXPECT_FALSE(write_rescue(notes_of("[]"), {dir / "blocked" / "a"}));
    EXPECT_FALSE(write_rescue(notes_of("[]"), {}));
    EXPECT_TRUE(read_rescues({dir / "missing", dir / "blocked"}).empty());
}

TEST(RescueFile, MergeReplacesByIdAddsTheRestAndKeepsWhatTheRescueLacks) {
    NoteList notes = notes_of(R"([{"id": 1, "text": "old"}, {"id": 2, "text": "same"},
                                  {"id": 3, "text": "only on disk"}, {"id": 0, "text": "no id"}])");
    const NoteList rescued = notes_of(R"([{"id": 1, "text": "typed"}, {"id": 2, "text": "same"},
                                          {"id": 4, "text": "new"}, {"id": 0, "text": "no id"},
                                          {"text": "another without id"}])");
    // The count is of changes: id 1 is replaced, id 4 and the record without an id are added,
    // which makes 3. Id 2 and the id 0 record are already there unchanged and do not count.
    EXPECT_EQ(merge_rescued(notes, rescued), 3u);
    EXPECT_EQ(notes, notes_of(R"([{"id": 1, "text": "typed"}, {"id": 2, "text": "same"},
                                  {"id": 3, "text": "only on disk"}, {"id": 0, "text": "no id"},
                                  {"id": 4, "text": "new"}, {"text": "another without id"}])"));
    EXPECT_EQ(merge_rescued(notes, rescued), 0u); // offered twice, changes nothing more
}
