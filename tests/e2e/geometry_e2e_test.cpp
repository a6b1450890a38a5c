// Where real note windows open from what their records hold: numbers of any kind, sizes
// beyond the screen, and places where the pointer could not grab the header. The file
// keeps what it held until the user moves or resizes a note.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QColor DESKTOP("#3070B0");

class GeometryE2E : public ::testing::Test {
protected:
    void SetUp() override { x.paint_root(DESKTOP); }

    fs::path notes() const { return home.data_dir() / "notes.json"; }

    Json record(long long id) const { return stored_record(notes(), id); }

    std::optional<Window> window_at(pid_t pid, QPoint top_left) const {
        for (const Window& w : x.windows(pid))
            if (w.geometry.topLeft() == top_left)
                return w;
        return std::nullopt;
    }
    std::string placed(pid_t pid) const {
        std::string out;
        for (const Window& w : x.windows(pid))
            out += " (" + std::to_string(w.geometry.x()) + "," + std::to_string(w.geometry.y()) +
                   " " + std::to_string(w.geometry.width()) + "x" +
                   std::to_string(w.geometry.height()) + ")";
        return out;
    }

    // The card is on the screen: a point of its header band shows neither the desktop nor
    // the black of a window not painted yet.
    bool painted(QPoint at) const {
        const QRgb c = x.screenshot(QRect(at, QSize(1, 1))).pixel(0, 0);
        const bool dark = qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
        return c != DESKTOP.rgb() && !dark;
    }

    int mouse(const std::vector<std::string>& args) const { return x.xdotool(args); }
    void drag(QPoint from, QPoint to) const {
        ASSERT_EQ(mouse({"mousemove", std::to_string(from.x()), std::to_string(from.y()),
                         "mousedown", "1"}),
                  0);
        for (int i = 1; i <= 4; ++i) {
            const QPoint at = from + (to - from) * i / 4;
            ASSERT_EQ(x.move_pointer(at), 0);
        }
        ASSERT_EQ(mouse({"mouseup", "1"}), 0);
    }

    XServer x;
    Sandbox home;
};

TEST_F(GeometryE2E, NumbersOfAnyKindOpenRoundedAndTheFileKeepsThem) {
    write_text(notes(), R"([
  {"id": 1, "text": "a", "x": 170.0, "y": 156.0, "w": 340.0, "h": 380.0},
  {"id": 2, "text": "b", "x": 600.6, "y": 1.5e2, "w": 300.4}
])");
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << app.stderr_text();
    const auto first = window_at(app.pid(), {170, 156});
    ASSERT_TRUE(first) << placed(app.pid());
    EXPECT_EQ(first->geometry.size(), QSize(340, 380));
    const auto second = window_at(app.pid(), {601, 150});
    ASSERT_TRUE(second) << placed(app.pid());
    EXPECT_EQ(second->geometry.size(), QSize(300, 380));

    // Quitting saves every note; nothing was moved, so nothing of the place changed.
    EXPECT_EQ(app.stop(), 0) << app.stderr_text();
    const auto text = read_text(notes());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("x": 170.0,)"), std::string::npos) << *text;
    EXPECT_EQ(record(2)["x"], 600.6);
    EXPECT_EQ(record(2)["w"], 300.4);
    EXPECT_EQ(record(2)["y"], 150.0);
}

TEST_F(GeometryE2E, AHugeStoredSizeOpensNoLargerThanTheScreenAndCostsNoMoreMemory) {
    const QPoint at(40, 30);
    struct Opened {
        QRect geometry;
        long rss_kb = 0;
    };
    auto open = [&](int w, int h) -> std::optional<Opened> {
        write_text(
            notes(),
            Json::array(
                {{{"id", 1}, {"text", "big"}, {"x", at.x()}, {"y", at.y()}, {"w", w}, {"h", h}}})
                .dump(2));
        Process app = start_program(x, home);
        auto wins = x.wait_for_windows(app.pid(), 1, 20s);
        EXPECT_TRUE(wins) << app.stderr_text();
        if (!wins)
            return std::nullopt;
        EXPECT_TRUE(wait_until([&] { return painted(at + QPoint(150, 20)); }, 20s));
        // Memory once the first work is done: the same reading five times over.
        long rss = 0;
        int same = 0;
        wait_until(
            [&] {
                const long now = app.resident_kb();
                same = std::abs(now - rss) < 256 ? same + 1 : 0;
                rss = now;
                return same >= 5;
            },
            10s);
        Opened out{wins->front().geometry, rss};
        EXPECT_EQ(app.stop(), 0) << app.stderr_text();
        return out;
    };
    const auto normal = open(340, 380);
    const auto huge = open(20000, 20000);
    ASSERT_TRUE(normal && huge);
    EXPECT_EQ(normal->geometry, QRect(at, QSize(340, 380)));
    EXPECT_EQ(huge->geometry, QRect(at, x.size()));
    EXPECT_LT(huge->rss_kb - normal->rss_kb, 100 * 1024)
        << normal->rss_kb << " kB for 340 x 380, " << huge->rss_kb << " kB for 20000 x 20000";
    // Quitting saved the note; its stored size is what the file held.
    EXPECT_EQ(record(1)["w"], 20000);
    EXPECT_EQ(record(1)["h"], 20000);
}

TEST_F(GeometryE2E, ANoteWhoseHeaderCannotBeGrabbedOpensWithItsHeaderOnTheScreen) {
    const std::string stored = R"([
  {"id": 1, "text": "above", "x": 100, "y": -30},
  {"id": 2, "text": "only the close button", "x": -300, "y": 200},
  {"id": 3, "text": "far", "x": 5000, "y": 4000},
  {"id": 4, "text": "grip shows", "x": -100, "y": 500}
])";
    write_text(notes(), stored);
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 4)) << app.stderr_text();
    const QSize screen = x.size();
    EXPECT_TRUE(window_at(app.pid(), {100, 0})) << placed(app.pid());
    EXPECT_TRUE(window_at(app.pid(), {0, 200})) << placed(app.pid());
    EXPECT_TRUE(window_at(app.pid(), {screen.width() - 340, screen.height() - 380}))
        << placed(app.pid());
    EXPECT_TRUE(window_at(app.pid(), {-100, 500})) << placed(app.pid());

    // Each header is there to grab: its left end shows the card.
    for (const QPoint corner :
         {QPoint(100, 0), QPoint(0, 200), QPoint(screen.width() - 340, screen.height() - 380)})
        EXPECT_TRUE(wait_until([&] { return painted(corner + QPoint(60, 20)); }))
            << corner.x() << "," << corner.y();
    EXPECT_EQ(read_text(notes()), stored) << "opening moves no record";

    // Dragged by its header, the note is stored where the user put it.
    drag({60, 220}, {460, 320});
    ASSERT_TRUE(wait_until([&] { return record(2)["x"] == 400; })) << record(2).dump();
    EXPECT_EQ(record(2)["y"], 300);
    EXPECT_EQ(record(1)["y"], -30);
    EXPECT_EQ(record(3)["x"], 5000);
}

} // namespace
} // namespace pindrel::e2e
