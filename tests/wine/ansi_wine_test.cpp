// pindrel.exe under Wine on a Chinese system: a notes.json that an older editor saved in
// the ANSI code page (cp936) opens its Chinese note, the next save writes UTF-8, and the
// original bytes stay beside it.
#include "wine_fixture.h"

#include <algorithm>

namespace pindrel::e2e {
namespace {

using AnsiFileTest = WineProgram;

TEST_F(AnsiFileTest, Cp936NotesFileOpensItsChineseNote) {
    // 买菜 and 写信 in GBK, as Notepad on a Chinese Windows saves them as "ANSI".
    const std::string original = "[{\"id\": 1, \"text\": \"\xC2\xF2\xB2\xCB\", \"x\": 120, "
                                 "\"y\": 140, \"w\": 340, \"h\": 380},\r\n"
                                 " {\"id\": 2, \"text\": \"\xD0\xB4\xD0\xC5\", \"x\": 600, "
                                 "\"y\": 140, \"w\": 340, \"h\": 380}]";
    write_text(notes(), original);

    // Wine takes the code page of its Windows locale from the Unix one.
    Process app = start({{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}});
    auto wins = wait_for_notes(2);
    ASSERT_TRUE(wins) << app.stderr_text();
    const auto first = std::find_if(wins->begin(), wins->end(), [](const Window& w) {
        return w.geometry.topLeft() == QPoint(120, 140);
    });
    ASSERT_NE(first, wins->end()) << "note 1 is not at its place";

    click_to_type(*first, first->geometry.topLeft() + NOTE_BODY.center());
    type("z");
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == "买菜z"; }, 10s))
        << stored_text(notes()).value_or("<no text>");
    EXPECT_EQ(stored_text(notes(), 1), "写信");

    // The backup may hold them too, as the file before the latest save.
    std::vector<std::string> copies;
    for (const auto& e : fs::directory_iterator(prefix().data_dir())) {
        const std::string name = e.path().filename().string();
        if (name != "notes.json" && name != "notes.backup.json" && read_text(e.path()) == original)
            copies.push_back(name);
    }
    ASSERT_EQ(copies.size(), 1u) << "the original bytes are gone";
    EXPECT_TRUE(copies.front().starts_with("notes.unreadable-")) << copies.front();
}

} // namespace
} // namespace pindrel::e2e
