// Layout of a note window: the body rectangle, the to-do area and the widget fonts.
#include "app_fixture.h"
#include "probes.h"
#include "render/draw/qt_colour.h"
#include "ui/menu/see_through.h"
#include "ui/note/card_surface.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QPainter>
#include <QTextEdit>
#include <QWindow>

namespace pindrel::test {
namespace {

class LayoutTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& mode) {
        Json record = Json::parse(R"({"id": 1, "text": "x"})");
        record["mode"] = mode;
        store_notes(Json::array({record}));
        start();
        return note(0);
    }
    static void resize(NoteWindow& n, int w, int h) {
        n.window()->resize(w, h);
        ASSERT_TRUE(wait_for([&] { return probe(n).last_size() == QSize(w, h); }));
    }
};

// The smallest note, the size a note opens at, a large one, a wide and low one.
const QSize SIZES[] = {{MIN_W, MIN_H}, {340, 380}, {800, 600}, {520, 260}};

// Where the card's drawn controls take the pointer, window pixels: each button's hit
// square and each mode segment's box.
std::vector<QRectF> control_areas(const NoteWindow& n) {
    std::vector<QRectF> out;
    const double half = BUTTON_HALF * n.ui_scale();
    for (const CardButton& b : n.buttons()) {
        const QPointF at(b.cx / double(SCALE), b.cy / double(SCALE));
        out.emplace_back(at - QPointF(half, half), at + QPointF(half, half));
    }
    for (const CardSegment& g : n.segments())
        out.emplace_back(QPointF(g.left, g.top) / SCALE, QPointF(g.right, g.bottom) / SCALE);
    return out;
}

TEST_F(LayoutTest, TheBodyLiesInsideTheCardsMarginsBelowItsControls) {
    NoteWindow& n = open("note");
    for (const QSize& size : SIZES) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        resize(n, size.width(), size.height());
        const QRect body = body_editor(n)->geometry();
        const QRect card = n.window()->rect();
        EXPECT_TRUE(body_editor(n)->isVisible());
        EXPECT_FALSE(n.todo_area().isVisible());
        // Clear of the rounded corners on every side, and as far from either edge.
        EXPECT_GE(body.left(), RADIUS);
        EXPECT_GE(card.bottom() - body.bottom(), RADIUS);
        EXPECT_EQ(body.left() - card.left(), card.right() - body.right());
        // Below the band that moves the note, and below the buttons; the mode switch at
        // least keeps its middle clear of the body (at the largest scale its boxes reach
        // into the body's first pixels, where the editor takes the pointer).
        EXPECT_GE(body.top(), NoteWindow::HEADER_H);
        ASSERT_EQ(control_areas(n).size(), 6u);
        for (const QRectF& control : control_areas(n)) {
            EXPECT_LT(control.center().y(), body.top()) << control.top();
            EXPECT_FALSE(body.contains(control.center().toPoint())) << control.top();
        }
        const double half = BUTTON_HALF * n.ui_scale();
        for (const CardButton& b : n.buttons())
            EXPECT_LT(b.cy / double(SCALE) + half, body.top());
    }
    // A larger window gives all it adds to the body.
    resize(n, 340, 380);
    const QRect opened = body_editor(n)->geometry();
    resize(n, 340 + 70, 380 + 45);
    EXPECT_EQ(body_editor(n)->geometry(), opened.adjusted(0, 0, 70, 45));
}

TEST_F(LayoutTest, EachPublishedControlsCentreHitsThatControl) {
    NoteWindow& n = open("note");
    for (const QSize& size : SIZES) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        resize(n, size.width(), size.height());
        ASSERT_EQ(n.buttons().size(), 4u);
        const std::vector<CardButton> drawn = n.buttons(); // a hover draws the card anew
        for (const CardButton& b : drawn) {
            hover(n, b.name);
            EXPECT_EQ(n.hovered_button(), b.name);
        }
        hover(n, std::nullopt);
        EXPECT_EQ(n.hovered_button(), std::nullopt);
        ASSERT_EQ(n.segments().size(), 2u);
        for (const NoteMode mode : {NoteMode::todo, NoteMode::note}) {
            const std::vector<CardSegment> segments = n.segments();
            const auto segment =
                std::find_if(segments.begin(), segments.end(),
                             [mode](const CardSegment& g) { return g.mode == mode; });
            ASSERT_NE(segment, segments.end());
            const QPointF centre((segment->left + segment->right) / 2 / SCALE,
                                 (segment->top + segment->bottom) / 2 / SCALE);
            QTest::mouseClick(card_surface(n), Qt::LeftButton, {}, centre.toPoint());
            EXPECT_EQ(mode_of(n.record()), mode);
        }
    }
}

TEST_F(LayoutTest, TodoModeSplitsTheBodyIntoListAndInputLine) {
    // Where a text note's editor lies at each size: the to-do area takes that place.
    std::vector<QRect> bodies;
    NoteWindow& as_text = open("note");
    for (const QSize& size : SIZES) {
        resize(as_text, size.width(), size.height());
        bodies.push_back(body_editor(as_text)->geometry());
    }
    app.reset();
    // Every mode other than "note" shows the to-do area.
    for (const std::string mode : {"todo", "something else"}) {
        NoteWindow& n = open(mode);
        for (std::size_t i = 0; i < std::size(SIZES); ++i) {
            SCOPED_TRACE(testing::Message()
                         << mode << " " << SIZES[i].width() << "x" << SIZES[i].height());
            resize(n, SIZES[i].width(), SIZES[i].height());
            const QRect area = n.todo_area().geometry();
            EXPECT_EQ(area, bodies[i]);
            EXPECT_FALSE(body_editor(n)->isVisible());
            EXPECT_TRUE(n.todo_area().isVisible());
            // The list on top, the input line under it at the bottom, both full width.
            const QRect list = todo_list(n).geometry();
            const QRect entry = todo_entry(n).geometry();
            EXPECT_EQ(list.topLeft(), QPoint(0, 0));
            EXPECT_EQ(list.width(), area.width());
            EXPECT_EQ(entry.left(), 0);
            EXPECT_EQ(entry.width(), area.width());
            EXPECT_EQ(entry.y() + entry.height(), area.height());
            EXPECT_LE(list.y() + list.height(), entry.y());
            EXPECT_GT(list.height(), entry.height());
        }
        app.reset();
    }
}

TEST_F(LayoutTest, ATextNoteBuildsItsToDoAreaWhenItFirstShowsIt) {
    NoteWindow& n = open("note");
    ASSERT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
    const auto built = [&] {
        return n.window()->findChildren<TodoEntry*>().size() +
               n.window()->findChildren<TodoCanvas*>().size();
    };
    // Nothing a text note does on its own needs the list.
    resize(n, 500, 420);
    n.apply_theme("ink", std::nullopt);
    n.apply_theme("glass", "dusk");
    n.refresh_backdrop();
    send_focus(body_editor(n), true);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(n.window(), Qt::Key_Tab);
    send_focus(card_surface(n), false);
    body_editor(n)->setPlainText("typed");
    n.save();
    EXPECT_EQ(built(), 0u);

    n.press_control(CardControl::todo);
    EXPECT_EQ(built(), 2u);
    EXPECT_TRUE(n.todo_area().isVisible());
    EXPECT_EQ(n.todo_area().geometry(), body_editor(n)->geometry()) << "the editor's place";
    // Kept from then on, out of sight in text mode.
    n.press_control(CardControl::note);
    EXPECT_FALSE(n.todo_area().isVisible());
    n.press_control(CardControl::todo);
    EXPECT_EQ(built(), 2u);

    // A text note that never built it closes as any other.
    app.reset();
    open("note");
    const long long id = note(0).id();
    app->close_note(&note(0));
    EXPECT_TRUE(wait_for([&] { return app->find_window(id) == nullptr; }));
}

// What a note window shows, its widgets drawn over the card.
QImage shown(NoteWindow& n) {
    return n.window()->grab().toImage();
}

TEST_F(LayoutTest, ATextNoteSwitchedToToDoShowsWhatAToDoNoteShows) {
    struct Case {
        const char* style;
        const char* color;
        int w, h;
    };
    const Case cases[] = {
        {"skeuo", "yellow", 340, 380}, {"ink", "rice", 520, 300}, {"glass", "dusk", 300, 460}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Json record = Json::parse(R"({"id": 1, "text": "body", "x": 100, "y": 100,
            "todos": [{"text": "milk", "done": false}, {"text": "eggs 你好", "done": true},
                      {"text": "tea", "done": false}]})");
        record["style"] = c.style;
        record["color"] = c.color;
        record["w"] = c.w;
        record["h"] = c.h;
        const auto opened = [&](const char* mode) -> NoteWindow& {
            record["mode"] = mode;
            store_notes(Json::array({record}));
            start();
            NoteWindow& n = note(0);
            EXPECT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
            return n;
        };
        NoteWindow& as_list = opened("todo");
        const QImage expected = shown(as_list);
        const QColor prompt_colour = todo_entry(as_list).palette().color(QPalette::Text);
        app.reset();

        NoteWindow& as_text = opened("note");
        ASSERT_TRUE(as_text.window()->findChildren<TodoCanvas*>().isEmpty());
        as_text.press_control(CardControl::todo);
        EXPECT_EQ(todo_entry(as_text).text(), QString::fromUtf8(TodoEntry::PROMPT));
        EXPECT_EQ(todo_entry(as_text).palette().color(QPalette::Text), prompt_colour);
        const QImage got = shown(as_text);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the switched note shows other pixels";
        app.reset();
    }
}

TEST_F(LayoutTest, SizesBelowTheMinimumAreLaidOutAtTheMinimum) {
    NoteWindow& n = open("note");
    resize(n, MIN_W, MIN_H);
    const QRect smallest = body_editor(n)->geometry();
    resize(n, 340, 380);
    n.window()->resize(100, 100);
    ASSERT_TRUE(wait_for([&] { return probe(n).last_size() == QSize(MIN_W, MIN_H); }));
    EXPECT_EQ(body_editor(n)->geometry(), smallest);
}

TEST_F(LayoutTest, WidgetFontsFollowTheWidthUpToTheLargestScale) {
    NoteWindow& n = open("todo");
    struct FontCase {
        int w;
        double u;
        int body_pt, row_pt;
    };
    // Paper style: body 17 px, rows 16 px.
    const FontCase cases[] = {
        {280, 280.0 / 340, 10, 9}, {340, 1.0, 12, 12}, {476, 1.4, 17, 16}, {900, 1.4, 17, 16}};
    for (const FontCase& c : cases) {
        resize(n, c.w, 400);
        EXPECT_NEAR(n.ui_scale(), c.u, 1e-9) << c.w;
        EXPECT_EQ(n.widget_font(probe(n).style()->body_px * n.ui_scale()).pointSize(), c.body_pt)
            << c.w;
        EXPECT_EQ(todo_entry(n).font().pointSize(), c.row_pt) << c.w;
    }
    EXPECT_EQ(n.widget_font(5).pointSize(), 8); // never below 8 points

    n.press_control(CardControl::note);
    EXPECT_EQ(body_editor(n)->font().pointSize(), 17);
}

TEST_F(LayoutTest, ANoteIsDrawnOnceAtItsRealSizeWhenItOpens) {
    NoteWindow& n = open("note");
    EXPECT_EQ(n.window()->size(), QSize(340, 380));
    EXPECT_EQ(probe(n).render_count(), 1);
    EXPECT_EQ(probe(n).card_img().size(), QSize(340, 380) * n.window()->devicePixelRatioF());
    EXPECT_EQ(body_editor(n)->font().pointSize(), 12);
    ASSERT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));

    // A layout that changes nothing shows the card it has; a change draws it anew.
    const int settled = probe(n).render_count();
    probe(n).layout();
    EXPECT_EQ(probe(n).render_count(), settled);
    n.press_control(CardControl::todo);
    EXPECT_EQ(probe(n).render_count(), settled + 1);
    send_focus(body_editor(n), !probe(n).focus_ring());
    EXPECT_EQ(probe(n).render_count(), settled + 2);
}

TEST_F(LayoutTest, TheCardIsDrawnFromTheNotesState) {
    NoteWindow& n = open("todo");
    n.press_control(CardControl::pin);
    const CardState s = probe(n).card_state(340, 380);
    EXPECT_EQ(s.date_text, "03月05日 09:07");
    EXPECT_EQ(s.mode, NoteMode::todo);
    EXPECT_FALSE(s.pinned);
    EXPECT_EQ(s.style, probe(n).style());
    EXPECT_EQ(s.pal, &n.palette());
    EXPECT_DOUBLE_EQ(s.u, 1.0);
    EXPECT_EQ(s.font_family, "楷体");
}

TEST_F(LayoutTest, ThemeChangeRecoloursThePromptAndKeepsTypedTextInFg) {
    NoteWindow& n = open("todo");
    auto text_colour = [&] { return todo_entry(n).palette().color(QPalette::Text); };
    EXPECT_EQ(todo_entry(n).text(), QString::fromUtf8(TodoEntry::PROMPT));
    EXPECT_EQ(text_colour(), qcolor(n.palette().dim));

    n.apply_theme("ink", std::nullopt);
    EXPECT_EQ(n.record()["style"], "ink");
    EXPECT_EQ(n.record()["color"], "rice"); // "yellow" is no palette of that style
    EXPECT_EQ(text_colour(), qcolor(n.palette().dim));

    todo_entry(n).setText("typed");
    n.apply_theme("skeuo", "green");
    EXPECT_EQ(n.record()["color"], "green");
    EXPECT_EQ(text_colour(), qcolor(n.palette().fg));
    EXPECT_EQ(n.todo_area().palette().color(QPalette::Window), qcolor(n.palette().bg_top));
}

TEST_F(LayoutTest, TheWindowShapeLeavesOutOnlyTheKeyColour) {
    NoteWindow& n = open("note");
    ASSERT_TRUE(wait_for([&] { return probe(n).render_count() >= 1; }));
    const QRegion mask = n.window()->windowHandle()->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));    // outside the rounded corner
    EXPECT_TRUE(mask.contains(QPoint(170, 190))); // the middle of the card
    EXPECT_TRUE(mask.contains(QPoint(170, 0)));   // the top edge
}

// What the card surface paints, with its alpha.
QImage painted(const NoteWindow& n) {
    QImage out(n.window()->size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    card_surface(n)->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

TEST_F(LayoutTest, WhileTheDesktopBlendsTheCardShowsByItsAlphaWithoutAShape) {
    NoteWindow& n = open("note");
    ASSERT_TRUE(wait_for([&] { return probe(n).render_count() >= 1; }));
    EXPECT_TRUE(n.window()->testAttribute(Qt::WA_TranslucentBackground));
    const int renders = probe(n).render_count();
    SeeThrough& see = SeeThrough::instance();
    struct Undecide {
        SeeThrough& see;
        ~Undecide() { see.decide_for_tests(std::nullopt); }
    } undecide{see};

    // A compositor starts: no shape, the corner clear, the rim partly covered.
    see.decide_for_tests(true);
    EXPECT_TRUE(n.window()->windowHandle()->mask().isEmpty());
    const QImage blended = painted(n);
    EXPECT_EQ(qAlpha(blended.pixel(0, 0)), 0);
    int first = 0; // the first pixel of the card on the corner's diagonal
    while (first < 40 && qAlpha(blended.pixel(first, first)) == 0)
        ++first;
    EXPECT_LT(qAlpha(blended.pixel(first, first)), 255) << "the rim is not blended";
    EXPECT_EQ(qAlpha(blended.pixel(170, 190)), 255);

    // It stops: the shape of the key is back and the corner is the key.
    see.decide_for_tests(false);
    EXPECT_FALSE(n.window()->windowHandle()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(n.window()->windowHandle()->mask().contains(QPoint(170, 190)));
    const QImage keyed = painted(n);
    EXPECT_EQ(keyed.pixelColor(0, 0), qcolor(TRANSPARENT));
    EXPECT_EQ(qAlpha(keyed.pixel(first, first)), 255);
    // Only the way the card shows changed, not the card.
    EXPECT_EQ(probe(n).render_count(), renders);
}

} // namespace
} // namespace pindrel::test
