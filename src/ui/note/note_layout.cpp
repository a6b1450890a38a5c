// Style, scale, fonts, the card image and the placement of the body of a note window.
#include "core/store/record_fields.h"
#include "render/draw/image_font.h"
#include "render/draw/qt_colour.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_card.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"
#include "ui/note/screen_rescue.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace pindrel {

namespace {

void set_background(QWidget* widget, const QColor& bg) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::Base, bg);
    widget->setPalette(p);
}

} // namespace

std::string NoteWindow::font_family() const {
    return font_family_for(app, *style);
}

std::string NoteWindow::font_family_for(const NoteHost& app, const Style& style) {
    const std::string& chosen = app.settings().font;
    if (chosen != "auto" &&
        font_family_installed(QString::fromStdString(chosen), app.installed_fonts()))
        return chosen;
    return style.font;
}

QSize NoteWindow::_clamped_size() const {
    // Until the window has its size and is shown it counts as the smallest note.
    const QSize size = _shown ? win->size() : QSize(0, 0);
    return QSize(std::max(MIN_W, size.width()), std::max(MIN_H, size.height()));
}

double NoteWindow::ui_scale() const {
    return ui_scale_for(_clamped_size().width());
}

double NoteWindow::ui_scale_for(int w) {
    return std::min(1.4, std::max(0.75, w / 340.0));
}

QFont NoteWindow::widget_font(double px) const {
    const int points = std::max(8, static_cast<int>(std::trunc(px * 0.75)));
    const QString family = QString::fromStdString(font_family());
    const QString drawn_by = font_stand_in(family);
    QFont font(drawn_by.isEmpty() ? family : drawn_by);
    font.setPointSize(points);
    return font;
}

void NoteWindow::apply_theme(const std::string& new_style_key,
                             const std::optional<std::string>& color) {
    style_key = std::string(style_key_or_default(new_style_key));
    style = &style_or_default(style_key);
    data["style"] = style_key;

    const std::string wanted = color ? *color : record_string(data, "color", "");
    const std::string& key = palette_key_or_first(*style, wanted);
    data["color"] = key;
    pal = style->find_palette(key);

    text_bg = pal->bg_top;
    _apply_alpha();
    _sync_widgets();
    _layout();
}

void NoteWindow::_apply_alpha() {
    win->setWindowOpacity(style->decor == Decor::glass ? 0.8 : 1.0);
}

void NoteWindow::_style_body_editor() {
    QPalette p = text->palette();
    p.setColor(QPalette::Base, qcolor(text_bg));
    p.setColor(QPalette::Window, qcolor(text_bg));
    p.setColor(QPalette::Text, qcolor(pal->fg)); // also the insertion cursor
    text->setPalette(p);
    text->setFont(widget_font(body_px() * ui_scale()));
}

void NoteWindow::_colour_entry_text() {
    TodoEntry& entry = todo_entry();
    const bool prompt = entry.text() == QString::fromUtf8(TODO_PROMPT);
    QPalette p = entry.palette();
    p.setColor(QPalette::Text, qcolor(prompt ? pal->dim : pal->fg));
    entry.setPalette(p);
}

void NoteWindow::_style_entry() {
    TodoEntry& entry = todo_entry();
    QPalette p = entry.palette();
    p.setColor(QPalette::Base, qcolor(pal->entry));
    p.setColor(QPalette::Window, qcolor(pal->entry));
    entry.setPalette(p);
    _colour_entry_text();
    entry.setFont(widget_font(row_px() * ui_scale()));
    entry.set_ring_colours(qcolor(pal->line), qcolor(pal->accent));
}

void NoteWindow::_style_todo() {
    set_background(&todo_wrap(), qcolor(text_bg));
    _style_entry();
    todo_canvas().set_background(qcolor(text_bg));
}

void NoteWindow::_sync_widgets() {
    set_background(win, qcolor(TRANSPARENT));
    set_background(canvas, qcolor(TRANSPARENT));
    _style_body_editor();
    // An unbuilt to-do part takes the look it is built in.
    if (_todo_part)
        _style_todo();
}

void NoteWindow::_layout() {
    const QSize size = _clamped_size();
    _backdrop.forget(); // a layout captures what lies behind the note afresh
    _redraw(size.width(), size.height());
    _place_body(size.width(), size.height());
}

void NoteWindow::_on_configure() {
    const QSize size = _clamped_size();
    if (_last_size == size)
        return; // moved only: nothing to draw
    _last_size = size;
    _layout();
}

void NoteWindow::_redraw(int w, int h) {
    // Nothing of a window that is not on screen yet can be seen; its first render comes
    // with the size it is shown at.
    if (!_shown)
        return;
    CardState state = _card_state(w, h);
    const bool glass = style->decor == Decor::glass;
    if (glass) // a note that moved reads the screen at its new place
        state.backdrop = _backdrop.grab(_backdrop_place(w, h), *pal);
    if (!_card->show(std::move(state), glass ? _backdrop.serial() : -1) || !glass ||
        !_card->text_bg())
        return;
    // A glass card samples the colour of the body from what lies behind it.
    text_bg = *_card->text_bg();
    const QColor bg = qcolor(text_bg);
    QPalette p = text->palette();
    p.setColor(QPalette::Base, bg);
    p.setColor(QPalette::Window, bg);
    text->setPalette(p);
    if (_todo_part) { // else built on this colour, which text_bg now holds
        set_background(_todo_part->wrap, bg);
        _todo_part->canvas->set_background(bg);
    }
}

CardState NoteWindow::_card_state(int w, int h) const {
    CardState state = card_state_of(app, data, *style, *pal, {w, h}, win->devicePixelRatioF());
    state.u = ui_scale();
    state.hover_btn = _pointer.hovered();
    state.focus_ring = focus_ring;
    state.focus_control = _focus_control;
    return state;
}

CardState NoteWindow::card_state_of(const NoteHost& app, const Json& record, const Style& style,
                                    const Palette& pal, QSize size, double dpr) {
    CardState state;
    state.w = size.width();
    state.h = size.height();
    state.dpr = dpr;
    state.style = &style;
    state.pal = &pal;
    state.font_family = font_family_for(app, style);
    state.u = ui_scale_for(size.width());
    state.mode = mode_of(record);
    state.pinned = record_bool(record, "pinned", true);
    state.date_text = app.now().toString(QStringLiteral("MM月dd日 HH:mm")).toStdString();
    return state;
}

std::optional<CardState> NoteWindow::first_card(const NoteHost& app, long long id,
                                                const Json& record) {
    const NoteLook look = look_of(app, record);
    // A glass card shows what its window will cover, unknown before the window is there.
    if (look.style->decor == Decor::glass)
        return std::nullopt;
    // The size and place the window will open at, so that a stored size beyond the screen
    // is drawn no larger than the window.
    const QRect at = opening_window_rect(record, id);
    const QScreen* screen = QGuiApplication::screenAt(at.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return card_state_of(app, record, *look.style, *look.pal, at.size(),
                         screen ? screen->devicePixelRatio() : 1.0);
}

NoteWindow::NoteLook NoteWindow::look_of(const NoteHost& app, const Json& record) {
    NoteLook look;
    look.style_key =
        std::string(style_key_or_default(record_string(record, "style", app.settings().style)));
    look.style = &style_or_default(look.style_key);
    look.colour =
        palette_key_or_first(*look.style, record_string(record, "color", app.settings().color));
    look.pal = look.style->find_palette(look.colour);
    return look;
}

void NoteWindow::_place_body(int w, int h) {
    const QRect body(22, BODY_Y + 6, std::max(60, w - 44), std::max(60, h - BODY_Y - 30));
    if (mode_of(data) == NoteMode::note) {
        if (_todo_part)
            _todo_part->wrap->hide();
        text->setGeometry(body);
        _style_body_editor();
        text->show();
        return;
    }
    text->hide();
    const TodoPart& todo = _todo();
    todo.wrap->setGeometry(body);
    set_background(todo.wrap, qcolor(text_bg));
    todo.canvas->setGeometry(0, 0, body.width(), std::max(40, body.height() - 46));
    todo.entry->setGeometry(0, body.height() - 38, body.width(), 38);
    _style_entry();
    todo.wrap->show();
    todo.canvas->redraw();
}

} // namespace pindrel
