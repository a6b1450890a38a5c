#pragma once
// The popup menu's behaviour without a window: highlight, sub-panel, placement and the
// outcome of a press. A window class derives from it and supplies the few effects.
#include "render/menu/menu_item.h"
#include "render/menu/menu_renderer.h"

#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

namespace pindrel {

class MenuCore {
public:
    static constexpr int WIDTH = menu::WIDTH;
    static constexpr int ITEM_H = menu::ITEM_H;
    static constexpr int SEP_H = menu::SEP_H;
    static constexpr int PAD = menu::PAD;

    MenuCore(std::vector<MenuItem> items, int x, int y);
    virtual ~MenuCore() = default;
    MenuCore(const MenuCore&) = delete;
    MenuCore& operator=(const MenuCore&) = delete;

    // Pointer position in window pixels, (0, 0) at the window's top-left corner.
    void on_motion(int x, int y);
    void on_leave();
    void on_click(int x, int y);
    // The keys a menu answers to; anything else is not the menu's.
    enum class Key { Up, Down, Left, Right, Return, Space, Escape };
    // Returns whether the key was the menu's.
    bool on_key(Key key);
    // Closes the menu; harmless when it has closed already.
    virtual void close() = 0;

    void set_hover(int i);
    // Opens the sub-panel of entry `i` as resting the pointer on it does.
    void open_sub_panel(int i) { _set_sub(i); }
    menu::MenuView view() const;
    // The entry whose sub-panel is open, -1 for none.
    int open_sub() const { return _sub_idx; }

    const std::vector<MenuItem> items;

protected:
    friend struct MenuCoreProbe; // the tests' one view of the members below
    void _set_sub(int i);
    void _close_sub();

    int _height() const;
    int _sub_height() const;
    int _item_at(int y) const;
    int _sub_item_at(int y) const;
    // The window height for the current state.
    int _win_h() const;
    // Places the window for the current state, starting again from the anchor.
    QRect _place();

    // The available area of the screen under the anchor, in screen pixels.
    virtual QRect _screen_area() const = 0;
    virtual void _move_window(const QRect& rect) = 0;
    // Draws the current state and shows it.
    virtual void render() = 0;
    virtual void _set_pointing(bool pointing) = 0;
    // Arranges for `cmd` to run once the menu has closed and the event handler has
    // returned; must not run it before returning. Called just before close().
    virtual void _run_after_close(std::function<void()> cmd) = 0;

    int _x;
    int _y;
    int _hover = -1;
    int _sub_idx = -1;
    const std::vector<MenuItem>* _sub_items = nullptr; // the open entry's items, or none
    int _sub_hover = -1;
    int _sub_h = 0;
    int _win_w = WIDTH;

private:
    // Runs `cmd` (when there is one) once the menu has gone, and closes the menu.
    void _choose(const std::function<void()>* cmd);
    // Collects the renders asked for during one operation into a single one.
    class Batch;
    void _changed();

    bool _keys_in_sub = false; // the keys have moved into the open sub-panel
    int _batch_depth = 0;
    bool _dirty = false;
};

} // namespace pindrel
