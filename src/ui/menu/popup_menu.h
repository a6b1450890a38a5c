#pragma once
// The program's own popup menu: a self-drawn panel in a borderless, always-on-top window
// owned by the hidden main window. While open it holds the pointer grab and the keyboard
// focus; a chosen entry's action runs after the menu has closed, from the event loop.
#include "render/menu/menu_core.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class QScreen;

namespace pindrel {

class MenuCanvas;

class PopupMenu : public QObject, public MenuCore {
    Q_OBJECT
public:
    // Opens the menu at the anchor (x, y) in screen pixels; on return it is visible and
    // holds the pointer and the keyboard.
    PopupMenu(QWidget* root, std::vector<MenuItem> items, int x, int y);
    ~PopupMenu() override;

    // Releases the grabs and destroys the window; a second call, or one after the menu
    // closed itself or lost its window, does nothing.
    void close() override;
    bool is_open() const { return _open; }

    QWidget* menu_window() const { return win; }
    QWidget* surface() const;
    // The image currently shown, window-sized.
    const QImage& image() const { return _img; }

signals:
    void closed();

protected:
    QRect _screen_area() const override;
    // The screen under the anchor, else the primary one.
    const QScreen* _anchor_screen() const;
    void _move_window(const QRect& rect) override;
    void render() override;
    void _set_pointing(bool pointing) override;
    void _run_after_close(std::function<void()> cmd) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _take_input();

    QPointer<QWidget> _root;
    QPointer<QWidget> win;
    QPointer<MenuCanvas> canvas;
    QImage _img;
    std::optional<menu::MenuView> _shown_view; // what _img shows
    bool _open = false;
};

} // namespace pindrel
