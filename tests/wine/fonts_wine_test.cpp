// The fonts pindrel.exe draws the text of its images with under Wine: a family's own file
// in the Windows fonts folder when it is there, and the face of the substitute table where
// it is not (a fresh prefix has none of those files).
#include "wine_fixture.h"

namespace pindrel::e2e {
namespace {

const QRect NOTE(100, 80, 340, 380);
// The text of the list's first row, between its check mark and its delete mark.
const QRect ROW_TEXT(22 + 46, 98 + 12, 296 - 46 - 44, 30);
// Narrow in a proportional face, as wide as any other letter in a monospaced one.
const std::string NARROW = "iiiiiiiiiiii";

class FontTest : public WineProgram {
protected:
    // The first row of a to-do note as drawn with the settings' font `family`.
    QImage row_drawn_in(const std::string& family) {
        Json note = paper_note(1, "", NOTE);
        note["mode"] = "todo";
        note["todos"] = Json::array({{{"text", NARROW}, {"done", false}}});
        write_text(notes(), Json::array({note}).dump(2));
        write_text(
            config(),
            Json{{"autostart", false}, {"style", "skeuo"}, {"color", "yellow"}, {"font", family}}
                .dump(2));
        Process app = start();
        QImage shot;
        if (!wait_for_notes(1)) {
            ADD_FAILURE() << "no note: " << app.stderr_text();
            return shot;
        }
        pointer({5, 5});
        // Drawn once two screenshots in a row agree and show the text.
        QImage before;
        const bool settled = wait_until(
            [&] {
                before = shot;
                shot = x().screenshot(ROW_TEXT.translated(NOTE.topLeft()));
                return drawn_pixels(shot) > 40 && count_differing(before, shot) == 0;
            },
            15s);
        EXPECT_TRUE(settled) << save_artifact(shot, "wine-font-row.png");
        app.stop(9);
        EXPECT_TRUE(wait_until([&] { return shown().empty(); }, 10s));
        return shot;
    }

    fs::path windows_font(const char* name) const {
        return prefix().prefix() / "drive_c" / "windows" / "Fonts" / name;
    }
};

// From the leftmost to the rightmost column with ink, darker than the row's own colour.
int ink_width(const QImage& row) {
    const QRgb ground = ground_of(row).colour;
    int left = row.width(), right = -1;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            if (qGray(ground) - qGray(row.pixel(x, y)) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

TEST_F(FontTest, WithoutTheWindowsFilesTheSubstituteTableTellsTheFamiliesApart) {
    ASSERT_FALSE(fs::exists(windows_font("simhei.ttf")));
    const QImage hei = row_drawn_in("黑体"), yahei = row_drawn_in("微软雅黑"),
                 kai = row_drawn_in("楷体");
    // 黑体 and 微软雅黑 have one face in the table, 楷体 another.
    EXPECT_EQ(count_differing(hei, yahei), 0) << save_artifact(hei, "wine-font-hei.png") << " "
                                              << save_artifact(yahei, "wine-font-yahei.png");
    EXPECT_GT(count_differing(hei, kai), 50) << save_artifact(hei, "wine-font-hei.png") << " "
                                             << save_artifact(kai, "wine-font-kai.png");
}

TEST_F(FontTest, AFamilysFileInTheWindowsFontsFolderDrawsItsText) {
    const QImage substitute = row_drawn_in("黑体");
    // A monospaced face where 黑体's file belongs: its narrow letters take a full cell.
    const fs::path file = windows_font("simhei.ttf");
    fs::create_directories(file.parent_path());
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", file,
                  fs::copy_options::overwrite_existing);
    const QImage from_file = row_drawn_in("黑体");
    std::error_code ec;
    fs::remove(file, ec);
    const int narrow = ink_width(substitute), wide = ink_width(from_file);
    EXPECT_GT(narrow, 10) << save_artifact(substitute, "wine-font-substitute.png");
    EXPECT_GT(wide, narrow * 3 / 2) << save_artifact(substitute, "wine-font-substitute.png") << " "
                                    << save_artifact(from_file, "wine-font-file.png");
}

} // namespace
} // namespace pindrel::e2e
