// Style, scale, fonts, the card image and the placement of the body of a note window.
#include "core/store/record_fields.h"
#include "render/card/note_look.h"
#include "render/draw/image_font.h"
#include "render/draw/qt_colour.h"
#include "ui/note/body_editor.h"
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

LookSettings look_settings(const NoteHost& host) {
    const Config& settings = host.settings();
    return {settings.style, settings.color, settings.font, &host.installed_fonts()};
}

std::optional<CardState> first_card(const NoteHost& host, long long id, const Json& record) {
    const LookSettings settings = look_settings(host);
    const NoteLook look = look_of(settings, record);
    // A glass card shows what its window will cover, unknown before the window is there.
    if (look.style->decor == Decor::glass)
        return std::nullopt;
    // The size and place the window will open at, so that a stored size beyond the screen
    // is drawn no larger than the window.
    const QRect at = opening_window_rect(record, id);
    const QScreen* screen = QGuiApplication::screenAt(at.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return card_state_of(settings, record, look, at.size(),
                         screen ? screen->devicePixelRatio() : 1.0, host.now());
}

std::string NoteWindow::font_family() const {
    return font_family_of(look_settings(_host), *_style);
}

QSize NoteWindow::_clamped_size() const {
    // Until the window has its size and is shown it counts as the smallest note.
    const QSize size = _shown ? _window->size() : QSize(0, 0);
    return QSize(std::max(MIN_W, size.width()), std::max(MIN_H, size.height()));
}

double NoteWindow::ui_scale() const {
    return ui_scale_for(_clamped_size().width());
}

QFont NoteWindow::widget_font(double px) const {
    const int points = std::max(8, static_cast<int>(std::trunc(px * 0.75)));
    const QString family = QString::fromStdString(font_family());
    const QString drawn_by = font_substitute(family);
    QFont font(drawn_by.isEmpty() ? family : drawn_by);
    font.setPointSize(points);
    return font;
}

void NoteWindow::apply_theme(const std::string& new_style_key,
                             const std::optional<std::string>& color) {
    _style_key = std::string(style_key_or_default(new_style_key));
    _style = &style_or_default(_style_key);
    _record["style"] = _style_key;

    const std::string wanted = color ? *color : record_key(_record, "color", "");
    const std::string& key = palette_key_or_first(*_style, wanted);
    _record["color"] = key;
    _palette = _style->find_palette(key);

    _body_bg = _palette->bg_top;
    _apply_alpha();
    _sync_widgets();
    _layout();
}

void NoteWindow::_apply_alpha() {
    _window->setWindowOpacity(_style->decor == Decor::glass ? 0.8 : 1.0);
}

void NoteWindow::_style_body_editor() {
    QPalette p = _body_editor->palette();
    p.setColor(QPalette::Base, qcolor(_body_bg));
    p.setColor(QPalette::Window, qcolor(_body_bg));
    p.setColor(QPalette::Text, qcolor(_palette->fg)); // also the insertion cursor
    _body_editor->setPalette(p);
    _body_editor->setFont(widget_font(_body_px() * ui_scale()));
}

void NoteWindow::_colour_entry_text() {
    TodoEntry& entry = _entry();
    const bool prompt = entry.text() == QString::fromUtf8(TodoEntry::PROMPT);
    QPalette p = entry.palette();
    p.setColor(QPalette::Text, qcolor(prompt ? _palette->dim : _palette->fg));
    entry.setPalette(p);
}

void NoteWindow::_style_entry() {
    TodoEntry& entry = _entry();
    QPalette p = entry.palette();
    p.setColor(QPalette::Base, qcolor(_palette->entry));
    p.setColor(QPalette::Window, qcolor(_palette->entry));
    entry.setPalette(p);
    _colour_entry_text();
    entry.setFont(widget_font(row_px() * ui_scale()));
    entry.set_ring_colours(qcolor(_palette->line), qcolor(_palette->accent));
}

void NoteWindow::_style_todo() {
    set_background(&todo_area(), qcolor(_body_bg));
    _style_entry();
    _list().set_background(qcolor(_body_bg));
}

void NoteWindow::_sync_widgets() {
    set_background(_window, qcolor(TRANSPARENT));
    set_background(_surface, qcolor(TRANSPARENT));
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
    const bool glass = _style->decor == Decor::glass;
    if (glass) // a note that moved reads the screen at its new place
        state.backdrop = _backdrop.grab(_backdrop_place(w, h), *_palette);
    if (!_card->show(std::move(state), glass ? _backdrop.serial() : -1) || !glass ||
        !_card->text_bg())
        return;
    // A glass card samples the colour of the body from what lies behind it.
    _body_bg = *_card->text_bg();
    const QColor bg = qcolor(_body_bg);
    QPalette p = _body_editor->palette();
    p.setColor(QPalette::Base, bg);
    p.setColor(QPalette::Window, bg);
    _body_editor->setPalette(p);
    if (_todo_part) { // else built on this colour, which _body_bg now holds
        set_background(_todo_part->wrap, bg);
        _todo_part->canvas->set_background(bg);
    }
}

CardState NoteWindow::_card_state(int w, int h) const {
    const NoteLook look{_style_key, _style, record_key(_record, "color", ""), _palette};
    CardState state = card_state_of(look_settings(_host), _record, look, {w, h},
                                    _window->devicePixelRatioF(), _host.now());
    state.u = ui_scale();
    state.hover_btn = _pointer.hovered();
    state.focus_ring = _focus_ring;
    state.focus_control = _focus_control;
    return state;
}

void NoteWindow::_place_body(int w, int h) {
    const QRect body(22, BODY_Y + 6, std::max(60, w - 44), std::max(60, h - BODY_Y - 30));
    if (mode_of(_record) == NoteMode::note) {
        if (_todo_part)
            _todo_part->wrap->hide();
        _body_editor->setGeometry(body);
        _style_body_editor();
        _body_editor->show();
        return;
    }
    _body_editor->hide();
    const TodoPart& todo = _todo();
    todo.wrap->setGeometry(body);
    set_background(todo.wrap, qcolor(_body_bg));
    todo.canvas->setGeometry(0, 0, body.width(), std::max(40, body.height() - 46));
    todo.entry->setGeometry(0, body.height() - 38, body.width(), 38);
    _style_entry();
    todo.wrap->show();
    todo.canvas->redraw();
}

} // namespace pindrel
