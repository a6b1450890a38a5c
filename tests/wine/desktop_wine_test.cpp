// pindrel.exe under Wine on the desktop: the Run key value of 开机自启, the see-through
// corners and the rim under a compositor, always-on-top through the pin, and the glass
// style's blurred desktop.
#include "wine_fixture.h"

#include <cmath>

namespace pindrel::e2e {
namespace {

const QRect NOTE(200, 150, 340, 380);
const QPoint ON_CARD(10, 200);
const QPoint AUTOSTART_ENTRY(100, 262); // 开机自启 in the menu's window
const QPoint PIN(236, 23);
constexpr int RADIUS = 16;
constexpr double RIM = 3.0; // the downsampling filter's reach beyond the arc
const char* RUN_KEY = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";

// Every pixel near the note differs from its neighbours, so a corner pixel that shows
// the right colour shows the desktop and not a lookalike.
QImage varied_desktop(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, 0x40 + ((x + y) & 0x1F)));
    return img;
}

// Blocks of 40 pixels alternating between a dark and a light blue.
QImage checker_desktop(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(120, 120, ((x / 40) + (y / 40)) % 2 == 0 ? 40 : 220));
    return img;
}

class DesktopTest : public WineProgram {
protected:
    Process start_with(const Json& notes_json, const Json& settings = nullptr) {
        write_text(notes(), notes_json.dump(2));
        if (!settings.is_null())
            write_text(config(), settings.dump(2));
        return start();
    }
    std::optional<NativeWindow> native_note() const {
        for (const NativeWindow& w : native_windows())
            if (w.geometry == NOTE)
                return w;
        return std::nullopt;
    }
    // The Run key value as `reg query` prints it; empty when it is absent.
    std::string run_value() const {
        std::string out;
        if (prefix().run({"reg", "query", RUN_KEY, "/v", "Pindrel"}, &out) != 0)
            return {};
        return out;
    }
};

TEST_F(DesktopTest, AutostartWritesTheQuotedPathAsRunValueAndRemovesIt) {
    Process app = start_with(Json::array({paper_note(1, "", NOTE)}));
    ASSERT_TRUE(wait_for_notes(1)) << app.stderr_text();
    ASSERT_EQ(run_value(), "");

    auto menu = open_menu(NOTE.topLeft() + ON_CARD);
    ASSERT_TRUE(menu);
    click(menu->geometry.topLeft() + AUTOSTART_ENTRY);
    ASSERT_TRUE(wait_until([&] { return !run_value().empty(); }, 15s)) << app.stderr_text();
    const std::string expected = "Pindrel    REG_SZ    \"" + prefix().windows_path(exe()) + "\"";
    EXPECT_NE(run_value().find(expected), std::string::npos)
        << run_value() << "\nwanted: " << expected;
    ASSERT_TRUE(wait_until([&] { return read_json(config()).has_value(); }));
    EXPECT_EQ(read_json(config()).value()["autostart"], true);

    menu = open_menu(NOTE.topLeft() + ON_CARD);
    ASSERT_TRUE(menu);
    click(menu->geometry.topLeft() + AUTOSTART_ENTRY);
    EXPECT_TRUE(wait_until([&] { return run_value().empty(); }, 15s));
    EXPECT_TRUE(wait_until([&] { return read_json(config()).value()["autostart"] == false; }));
    EXPECT_TRUE(app.running());
}

TEST_F(DesktopTest, TheCornersShowTheDesktop) {
    const QImage root = varied_desktop(x().size());
    x().paint_root(root);
    Process app = start_with(Json::array({paper_note(1, "", NOTE)}));
    auto wins = wait_for_notes(1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const QRect r = wins->front().geometry;
    ASSERT_EQ(r, NOTE);
    QImage shot;
    const bool drawn = wait_until(
        [&] {
            shot = x().screenshot(r);
            const QPoint mid(r.width() / 2, r.height() / 2);
            return shot.pixel(mid) != root.pixel(r.topLeft() + mid) &&
                   shot.pixel(0, 0) == root.pixel(r.topLeft());
        },
        15s);
    const fs::path saved = save_artifact(shot, "wine-corners.png");
    ASSERT_TRUE(drawn) << "the card never settled: " << saved;

    for (const QPoint corner : {QPoint(0, 0), QPoint(r.width() - 1, 0), QPoint(0, r.height() - 1),
                                QPoint(r.width() - 1, r.height() - 1)}) {
        const int sx = corner.x() == 0 ? 1 : -1, sy = corner.y() == 0 ? 1 : -1;
        int outside = 0, inside = 0;
        for (int dy = 0; dy < RADIUS; ++dy)
            for (int dx = 0; dx < RADIUS; ++dx) {
                const QPoint p(corner.x() + sx * dx, corner.y() + sy * dy);
                const double d = std::hypot(RADIUS - (dx + 0.5), RADIUS - (dy + 0.5));
                const bool desktop = shot.pixel(p) == root.pixel(r.topLeft() + p);
                if (d > RADIUS + RIM) {
                    ++outside;
                    EXPECT_TRUE(desktop)
                        << "desktop hidden at " << p.x() << "," << p.y() << " " << saved;
                } else if (d < RADIUS - 2.5) {
                    ++inside;
                    EXPECT_FALSE(desktop)
                        << "card missing at " << p.x() << "," << p.y() << " " << saved;
                }
            }
        EXPECT_GE(outside, 10);
        EXPECT_GT(inside, 100);
    }
}

// Cards and menus are layered windows shown by the alpha of their pixels. Wine on an X
// server without a compositing manager turns that alpha into a window shape and shows the
// rim's pixels as they are, darkened by their alpha, as the shape of before; with one, the
// rim blends into whatever lies behind.
TEST_F(DesktopTest, TheRimBlendsIntoTheDesktopUnderACompositor) {
    x().paint_root(Qt::white);
    Process app = start_with(Json::array({paper_note(1, "", NOTE)}));
    ASSERT_TRUE(wait_for_notes(1)) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return native_note().has_value(); }, 15s));
    EXPECT_TRUE(native_note()->layered);
    EXPECT_TRUE(wait_until([&] { return card_rim(x(), NOTE, false); }, 10s))
        << save_artifact(x().screenshot(NOTE), "wine-rim-shaped.png");

    Compositor cm(x());
    EXPECT_TRUE(wait_until([&] { return card_rim(x(), NOTE, true); }, 10s))
        << save_artifact(x().screenshot(NOTE), "wine-rim-blended.png");

    const auto menu = open_menu(NOTE.topLeft() + ON_CARD);
    ASSERT_TRUE(menu);
    const auto native_menu = [&]() -> std::optional<NativeWindow> {
        for (const NativeWindow& w : native_windows())
            if (w.geometry == menu->geometry)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(wait_until([&] { return native_menu().has_value(); }, 15s));
    EXPECT_TRUE(native_menu()->layered);
    EXPECT_TRUE(app.running());
}

TEST_F(DesktopTest, ThePinTogglesTheTopmostState) {
    Process app = start_with(Json::array({paper_note(1, "", NOTE)}));
    ASSERT_TRUE(wait_for_notes(1)) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return native_note().has_value(); }, 15s));
    EXPECT_TRUE(native_note()->topmost) << "a pinned note opens on top";
    for (bool pinned : {false, true, false}) {
        SCOPED_TRACE(pinned);
        click(NOTE.topLeft() + PIN);
        ASSERT_TRUE(wait_until(
            [&] {
                const auto j = read_json(notes());
                return j && j->size() == 1 && (*j)[0]["pinned"] == pinned;
            },
            10s));
        EXPECT_TRUE(wait_until(
            [&] {
                const auto w = native_note();
                return w && w->topmost == pinned;
            },
            10s));
        EXPECT_EQ(shown().size(), 1u);
    }
}

// Windows always composes layered windows, and a glass note's window has the opacity
// 0.8: on the screen its card lies over the desktop itself, which shows through sharply
// by a fifth. Without a compositing manager Wine shows no such window as Windows would.
// Wine's screen capture includes layered windows, the note's own too, so that the
// capture leaves them out (as Windows' does) is not checked here.
TEST_F(DesktopTest, AGlassNoteShowsTheBlurredDesktop) {
    Compositor cm(x());
    const QImage desktop = checker_desktop(x().size());
    x().paint_root(desktop);
    Json record = paper_note(1, "", NOTE);
    record["style"] = "glass";
    record["color"] = "light";
    Process app = start_with(
        Json::array({record}),
        Json{{"autostart", false}, {"style", "glass"}, {"color", "light"}, {"font", "auto"}});
    ASSERT_TRUE(wait_for_notes(1)) << app.stderr_text();

    // A column beside the body, where only the tinted backdrop shows: under it the
    // desktop's blue jumps between 40 and 220 every 40 pixels.
    const QRect column(NOTE.x() + 10, NOTE.y() + 130, 1, 200);
    constexpr double OPACITY = 0.8;
    QImage shot;
    auto blurred_desktop = [&] {
        shot = x().screenshot(column);
        double low = 255, high = 0, steepest = 0, last = 0;
        int turns = 0, last_sign = 0;
        for (int y = 0; y < shot.height(); ++y) {
            // The card's own blue, with the desktop seen through the window taken out.
            const double seen = qBlue(shot.pixel(0, y));
            const double behind = qBlue(desktop.pixel(column.x(), column.y() + y));
            const double b = (seen - (1 - OPACITY) * behind) / OPACITY;
            low = std::min(low, b);
            high = std::max(high, b);
            const double step = b - last;
            last = b;
            if (y == 0)
                continue;
            steepest = std::max(steepest, std::abs(step));
            const int sign = step > 1 ? 1 : step < -1 ? -1 : 0;
            if (sign != 0 && last_sign != 0 && sign != last_sign)
                ++turns;
            if (sign != 0)
                last_sign = sign;
        }
        // It follows the blocks (rises and falls, well apart), without their edges.
        return high - low >= 20 && steepest <= 12 && turns >= 3;
    };
    const bool ok = wait_until(blurred_desktop, 15s);
    EXPECT_TRUE(ok) << "no blurred desktop beside the body: "
                    << save_artifact(x().screenshot(NOTE), "wine-glass.png");
}

} // namespace
} // namespace pindrel::e2e
