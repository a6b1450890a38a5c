// The glass style in the real program: each note's card is drawn over the blurred desktop
// behind it, never over the program's own windows, and over its palette's gradient when
// the screen cannot be read. Expectations are computed here from the known desktop with
// the program's own renderer.
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "core/look/catalog.h"
#include "harness.h"
#include "render/card/card_renderer.h"
#include "render/draw/qt_colour.h"

#include <QGuiApplication>
#include <QPainter>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace pindrel;
using namespace pindrel::e2e;

namespace {

const QSize SCREEN(1280, 800);
constexpr int TOLERANCE = 3; // levels per channel

// Every block of the desktop has its own colour, so a backdrop taken from the wrong place,
// or blurred with something that is not there, cannot match.
QImage desktop_picture() {
    QImage img(SCREEN, QImage::Format_RGB32);
    for (int y = 0; y < SCREEN.height(); ++y)
        for (int x = 0; x < SCREEN.width(); ++x) {
            const bool dark = ((x / 40) + (y / 40)) % 2 == 0;
            img.setPixel(
                x, y, qRgb(x * 255 / SCREEN.width(), y * 255 / SCREEN.height(), dark ? 50 : 210));
        }
    return img;
}

// Offscreen Qt in this process, for the renderer's fonts; the program gets xcb from the
// harness.
void ensure_gui() {
    static int argc = 1;
    static char name[] = "glass_e2e_test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv); // lives as long as the test binary
    }
}

Json note_record(int id, const std::string& color, QRect r) {
    return Json{{"id", id},         {"text", ""},     {"todos", Json::array()}, {"mode", "note"},
                {"style", "glass"}, {"color", color}, {"pinned", true},         {"x", r.x()},
                {"y", r.y()},       {"w", r.width()}, {"h", r.height()}};
}

void write_data(const Sandbox& home, const Json& notes, const std::string& color = "light") {
    write_text(home.data_dir() / "notes.json", notes.dump(2));
    write_text(
        home.data_dir() / "config.json",
        Json{{"style", "glass"}, {"color", color}, {"font", "auto"}, {"autostart", false}}.dump(2));
}

CardState glass_state(const std::string& color, QSize size, QImage backdrop) {
    CardState st;
    st.style = &style_or_default("glass");
    st.pal = st.style->find_palette(color);
    st.w = size.width();
    st.h = size.height();
    st.u = std::min(1.4, std::max(0.75, size.width() / 340.0));
    st.backdrop = std::move(backdrop);
    st.reuse_background = false;
    return st;
}

// What the program's dump should hold for `st`: the renderer's own dump of it.
QImage expected_dump(const CardState& st) {
    const std::string path =
        (fs::temp_directory_path() / ("pindrel-expected-" + std::to_string(::getpid()) + ".png"))
            .string();
    ::setenv("PINDREL_DEBUG_CARD", path.c_str(), 1);
    render_card_full(st);
    ::unsetenv("PINDREL_DEBUG_CARD");
    QImage img(QString::fromStdString(path));
    fs::remove(path);
    return img.convertToFormat(QImage::Format_RGB32);
}

int channel_gap(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Compares two images of one size on a grid of points; reports the worst one.
::testing::AssertionResult alike(const QImage& got, const QImage& want, int step = 7) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.width() << "x" << got.height()
                                             << " want " << want.width() << "x" << want.height();
    int worst = 0;
    QPoint at;
    for (int y = 0; y < got.height(); y += step)
        for (int x = 0; x < got.width(); x += step) {
            const int gap = channel_gap(got.pixel(x, y), want.pixel(x, y));
            if (gap > worst) {
                worst = gap;
                at = {x, y};
            }
        }
    if (worst > TOLERANCE)
        return ::testing::AssertionFailure()
               << "differs by " << worst << " at (" << at.x() << ", " << at.y() << "): got "
               << QColor(got.pixel(at)).name().toStdString() << " want "
               << QColor(want.pixel(at)).name().toStdString();
    return ::testing::AssertionSuccess();
}

// Window pixels of a card where only the tinted backdrop shows: beside the body, left
// and right, and below it, clear of the outlines, the bottom strip and the grip.
std::vector<QPoint> backdrop_points(QSize size) {
    std::vector<QPoint> points;
    for (int y = 170; y < size.height() - 30; y += 40)
        for (int x : {7, 12, 17, size.width() - 17, size.width() - 12, size.width() - 7})
            points.emplace_back(x, y);
    for (int x = 30; x < size.width() - 60; x += 25)
        points.emplace_back(x, size.height() - 14);
    return points;
}

::testing::AssertionResult shows_backdrop(const QImage& shot, const QImage& card,
                                          const std::vector<QPoint>& points) {
    for (const QPoint& p : points) {
        const int gap = channel_gap(shot.pixel(p), card.pixel(p));
        if (gap > TOLERANCE)
            return ::testing::AssertionFailure()
                   << "at (" << p.x() << ", " << p.y() << ") shown "
                   << QColor(shot.pixel(p)).name().toStdString() << " want "
                   << QColor(card.pixel(p)).name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// The program's last dump once it holds a card of `size` (the first renders may come
// before the window has its size).
std::optional<QImage> wait_for_dump(const fs::path& path, QSize size) {
    std::optional<QImage> found;
    wait_until(
        [&] {
            QImage img(QString::fromStdString(path.string()));
            if (img.size() != size * 3)
                return false;
            found = img.convertToFormat(QImage::Format_RGB32);
            return true;
        },
        10s);
    return found;
}

// Whether the program's last dump is `want`; a dump caught half-written reads as no image.
bool dump_shows(const fs::path& dump, const QImage& want) {
    const QImage img(QString::fromStdString(dump.string()));
    return img.size() == want.size() && alike(img.convertToFormat(QImage::Format_RGB32), want);
}

// A window of another program, filled by the server with one colour and mapped.
unsigned long foreign_window(const XServer& x, QRect r, QRgb colour) {
    Display* dpy = x.connection();
    const ::Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), r.x(), r.y(), r.width(),
                                           r.height(), 0, 0, colour & 0xFFFFFF);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    return w;
}

class GlassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensure_gui(); }
    // The desktop as the capture should rebuild it: the picture, foreign windows over it.
    QImage desktop = desktop_picture();
};

TEST_F(GlassTest, ANoteIsDrawnOverTheBlurredDesktopAndAForeignWindowBesideIt) {
    const QRect note(200, 150, 340, 380);
    const QRect other(440, 300, 260, 200); // partly under the note's right side
    const QRgb other_colour = qRgb(0x20, 0xC0, 0x40);
    XServer x(SCREEN);
    x.paint_root(desktop);
    foreign_window(x, other, other_colour);
    QPainter(&desktop).fillRect(other, QColor(other_colour));

    Sandbox home;
    write_data(home, Json::array({note_record(1, "light", note)}));
    const fs::path dump = home.root() / "card.bmp"; // the extension names the format
    Process app = start_program(x, home, {{"PINDREL_DEBUG_CARD", dump.string()}});
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    ASSERT_TRUE(wait_for_dump(dump, note.size()));
    EXPECT_EQ(read_text(dump).value_or("").substr(0, 2), "BM");
    // A capture taken while the note is up must not show its own earlier card: another
    // desktop picture makes the next refresh capture again, and the card it draws is the
    // one over the new picture and the foreign window alone.
    desktop = desktop.mirrored(true, true);
    x.paint_root(desktop);
    QPainter(&desktop).fillRect(other, QColor(other_colour));
    const CardState st =
        glass_state("light", note.size(), backdrop_from_capture(desktop.copy(note)));
    const CardResult card = render_card(st);
    ASSERT_TRUE(card.text_bg);
    const QImage want = expected_dump(st);
    EXPECT_TRUE(wait_until([&] { return dump_shows(dump, want); }, 10s))
        << "the refresh never drew the card over the new desktop";
    const auto shown_dump = wait_for_dump(dump, note.size());
    ASSERT_TRUE(shown_dump);
    EXPECT_TRUE(alike(*shown_dump, want));

    const QImage shot = x.screenshot(note);
    save_artifact(shot, "glass_note.png");
    // The body's background is `text_bg`, sampled from that backdrop.
    const QRgb body = shot.pixel(note.width() / 2, 300);
    EXPECT_LE(channel_gap(body, qcolor(*card.text_bg).rgb()), TOLERANCE)
        << "body " << QColor(body).name().toStdString() << " text_bg " << rgb_hex(*card.text_bg);
    EXPECT_TRUE(shows_backdrop(shot, card.image.convertToFormat(QImage::Format_RGB32),
                               backdrop_points(note.size())));
    // Outside the rounded outline the desktop itself shows.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(note.width() - 1, 0), QPoint(0, note.height() - 1),
          QPoint(note.width() - 1, note.height() - 1)})
        EXPECT_EQ(QColor(shot.pixel(corner)).name(),
                  QColor(desktop.pixel(note.topLeft() + corner)).name())
            << "corner " << corner.x() << ", " << corner.y();
}

TEST_F(GlassTest, OverlappingNotesDoNotSeeEachOther) {
    const QRect lower(150, 120, 340, 380), upper(380, 260, 340, 380);
    XServer x(SCREEN);
    x.paint_root(desktop);
    Sandbox home;
    // Two palettes of unlike brightness: either card blurred into the other would show.
    write_data(home, Json::array({note_record(1, "light", lower), note_record(2, "dusk", upper)}));
    Process app = start_program(x, home);
    const auto wins = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(wins->back().geometry, upper) << "the second note lies on top";

    // A refresh with both on the screen: each note captures again for another desktop
    // picture, and must find only the picture behind it.
    desktop = desktop.mirrored(true, true);
    x.paint_root(desktop);
    const struct {
        QRect r;
        const char* color;
    } notes[] = {{lower, "light"}, {upper, "dusk"}};
    std::vector<QImage> cards;
    std::vector<std::vector<QPoint>> visible(std::size(notes));
    for (const auto& n : notes) {
        cards.push_back(
            render_card(glass_state(n.color, n.r.size(), backdrop_from_capture(desktop.copy(n.r))))
                .image.convertToFormat(QImage::Format_RGB32));
        // Only the points of each card that the other does not cover.
        for (const QPoint& p : backdrop_points(n.r.size()))
            if (&n == &notes[1] || !upper.contains(lower.topLeft() + p))
                visible[cards.size() - 1].push_back(p);
        ASSERT_GT(visible[cards.size() - 1].size(), 10u);
    }
    QImage shot;
    const auto both_shown = [&] {
        shot = x.screenshot();
        for (std::size_t i = 0; i < std::size(notes); ++i)
            if (!shows_backdrop(shot.copy(notes[i].r), cards[i], visible[i]))
                return false;
        return true;
    };
    wait_until(both_shown, 10s);
    save_artifact(shot, "glass_overlap.png");
    for (std::size_t i = 0; i < std::size(notes); ++i) {
        SCOPED_TRACE(notes[i].color);
        EXPECT_TRUE(shows_backdrop(shot.copy(notes[i].r), cards[i], visible[i]));
    }
}

TEST_F(GlassTest, TheBackdropFollowsAChangedDesktopPictureWithinARefresh) {
    const QRect note(200, 150, 340, 380);
    XServer x(SCREEN);
    x.paint_root(desktop);
    Sandbox home;
    write_data(home, Json::array({note_record(1, "light", note)}));
    const fs::path dump = home.root() / "card.png";
    Process app = start_program(x, home, {{"PINDREL_DEBUG_CARD", dump.string()}});
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    const auto want_over = [&](const QImage& picture) {
        return expected_dump(
            glass_state("light", note.size(), backdrop_from_capture(picture.copy(note))));
    };
    ASSERT_TRUE(wait_until([&] { return dump_shows(dump, want_over(desktop)); }, 10s));

    // Another picture: each block's colour turned round.
    const QImage other = desktop.mirrored(true, true);
    const QImage want = want_over(other);
    x.paint_root(other);
    const auto changed = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_until([&] { return dump_shows(dump, want); }, 10s)) << app.stderr_text();
    const auto took = std::chrono::steady_clock::now() - changed;
    // One refresh period, and room for the capture, blur and render on a busy machine.
    EXPECT_LT(took, 2200ms + 1500ms);
    const CardResult card =
        render_card(glass_state("light", note.size(), backdrop_from_capture(other.copy(note))));
    ASSERT_TRUE(wait_until([&] {
        return bool(shows_backdrop(x.screenshot(note),
                                   card.image.convertToFormat(QImage::Format_RGB32),
                                   backdrop_points(note.size())));
    }));
}

TEST_F(GlassTest, WithoutACaptureTheCardShowsItsPalettesGradient) {
    // No Composite and no desktop picture: nothing the capture could rebuild the screen from.
    XServer x(QSize(1024, 768), Composite::Off);
    Sandbox home;
    const QRect note(100, 100, 340, 380);
    for (const char* color : {"light", "dusk"}) {
        SCOPED_TRACE(color);
        write_data(home, Json::array({note_record(1, color, note)}), color);
        const fs::path dump = home.root() / (std::string(color) + ".png");
        EnvChanges env = home.env();
        env.insert({{"DISPLAY", x.display()},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"WAYLAND_DISPLAY", std::nullopt},
                    {"LANG", "C.UTF-8"},
                    {"PINDREL_DEBUG_CARD", dump.string()}});
        Process app(program_path(), {}, env);
        const auto shown = wait_for_dump(dump, note.size());
        ASSERT_TRUE(shown);
        EXPECT_TRUE(alike(*shown, expected_dump(glass_state(color, note.size(), QImage()))));
        app.stop();
    }
}

TEST_F(GlassTest, ADumpThatCannotBeWrittenLeavesTheNoteAsItIs) {
    XServer x(SCREEN);
    x.paint_root(desktop);
    Sandbox home;
    const QRect note(200, 150, 340, 380);
    write_data(home, Json::array({note_record(1, "light", note)}));
    Process app = start_program(x, home, {{"PINDREL_DEBUG_CARD", "/nonexistent/dir/card.png"}});
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    // A refresh too, which tries the dump again: it shows another desktop picture.
    desktop = desktop.mirrored(true, true);
    x.paint_root(desktop);
    const QImage card =
        render_card(glass_state("light", note.size(), backdrop_from_capture(desktop.copy(note))))
            .image.convertToFormat(QImage::Format_RGB32);
    QImage shot;
    wait_until(
        [&] {
            shot = x.screenshot(note);
            return bool(shows_backdrop(shot, card, backdrop_points(note.size())));
        },
        10s);
    EXPECT_TRUE(shows_backdrop(shot, card, backdrop_points(note.size())));
    EXPECT_TRUE(app.running());
}

} // namespace
