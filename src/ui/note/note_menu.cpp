// The note menu: its model, built from the settings, the installed fonts and this note's
// record each time it opens, and the one menu a note keeps open at a time.
#include "core/look/catalog.h"
#include "core/store/record_fields.h"
#include "render/draw/image_font.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"

#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pindrel {

namespace {

MenuItem entry(MenuKind type, std::string label, std::function<void()> cmd = {}) {
    MenuItem item;
    item.type = type;
    item.label = std::move(label);
    item.cmd = std::move(cmd);
    return item;
}

MenuItem separator() {
    MenuItem item;
    item.type = MenuKind::sep;
    return item;
}

MenuItem sub(std::string label, std::vector<MenuItem> items) {
    MenuItem item = entry(MenuKind::sub, std::move(label));
    item.items = std::move(items);
    return item;
}

// An action of this note that runs only while the note is still open: actions run after
// the menu has gone, from the event loop, and the note may have been closed meanwhile.
std::function<void()> on_note(NoteWindow* note, void (*action)(NoteWindow&)) {
    return [note = QPointer<NoteWindow>(note), action] {
        if (note && note->app.find_window(note->note_id) == note.data())
            action(*note);
    };
}

std::vector<MenuItem> style_entries(NoteHost& app) {
    std::vector<MenuItem> out;
    for (const auto& [key, style] : STYLES()) {
        MenuItem item =
            entry(MenuKind::cmd, style.name, [&app, key = key] { app.set_global_style(key); });
        item.mark = key == app.settings().style;
        out.push_back(std::move(item));
    }
    return out;
}

// The palettes of the settings' style, whatever style this note shows.
std::vector<MenuItem> palette_entries(NoteHost& app) {
    std::vector<MenuItem> out;
    const Style* style = find_style(app.settings().style);
    if (!style)
        return out;
    for (const auto& [key, palette] : style->palettes) {
        MenuItem item =
            entry(MenuKind::cmd, palette.name, [&app, key = key] { app.set_global_color(key); });
        item.mark = key == app.settings().color;
        out.push_back(std::move(item));
    }
    return out;
}

// Only families this machine can draw: installed under their own name, or through the
// installed face that stands in for them where the Windows fonts are missing.
std::vector<MenuItem> font_entries(NoteHost& app) {
    std::vector<MenuItem> out;
    for (const FontChoice& choice : FONT_CHOICES()) {
        if (choice.family != "auto" &&
            !font_family_installed(QString::fromStdString(choice.family), app.installed_fonts()))
            continue;
        MenuItem item = entry(MenuKind::cmd, choice.label,
                              [&app, family = choice.family] { app.set_global_font(family); });
        item.mark = choice.family == app.settings().font;
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace

std::vector<MenuItem> NoteWindow::_menu_items() {
    std::vector<MenuItem> styles = style_entries(app);
    std::vector<MenuItem> palettes = palette_entries(app);
    std::vector<MenuItem> fonts = font_entries(app);

    NoteHost& a = app;
    std::vector<MenuItem> items;
    items.push_back(entry(MenuKind::cmd, "新建便条", [&a] { a.add_note(); }));
    items.push_back(entry(MenuKind::cmd, "便签 / 待办",
                          on_note(this, [](NoteWindow& n) { n.switch_mode({}); })));
    items.push_back(separator());
    items.push_back(sub("外观风格", std::move(styles)));
    items.push_back(sub("主题颜色", std::move(palettes)));
    items.push_back(sub("字体", std::move(fonts)));
    items.push_back(separator());
    MenuItem pin =
        entry(MenuKind::check, "置顶显示", on_note(this, [](NoteWindow& n) { n.toggle_pin(); }));
    pin.on = record_bool(data, "pinned", true);
    items.push_back(std::move(pin));
    MenuItem autostart = entry(MenuKind::check, "开机自启",
                               on_note(this, [](NoteWindow& n) { n.toggle_autostart(); }));
    autostart.on = app.settings().autostart;
    items.push_back(std::move(autostart));
    items.push_back(separator());
    items.push_back(entry(MenuKind::cmd, "退出应用", [&a] { a.quit_app(); }));
    return items;
}

void NoteWindow::open_menu_at(QMouseEvent* event) {
    QPoint anchor;
    if (event) {
        const QPointF at = event->globalPosition();
        anchor = QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    } else {
        anchor = win->pos() + QPoint(30, 30);
    }
    _open_menu(anchor);
}

void NoteWindow::_open_menu(QPoint anchor) {
    if (_menu) {
        _menu->close();
        _menu->deleteLater();
    }
    _menu = new PopupMenu(app.owner_window(), _menu_items(), anchor.x(), anchor.y());
    _menu->setParent(this); // the note owns the menu it opened last
}

void NoteWindow::open_menu_at_button() {
    const std::vector<CardButton>& drawn = buttons();
    const auto button = std::find_if(drawn.begin(), drawn.end(),
                                     [](const CardButton& b) { return b.name == Button::menu; });
    if (button == drawn.end()) {
        open_menu_at(nullptr);
        return;
    }
    _open_menu(win->mapToGlobal(QPoint(button->cx / SCALE, button->cy / SCALE)));
}

void NoteWindow::toggle_autostart() {
    app.set_autostart(!app.settings().autostart);
}

} // namespace pindrel
