/*
 * Turns pointer and key input into a highlight, an open sub-panel or a chosen command. The
 * handlers change shared state and report it through _changed(), which renders at once, or a
 * single time at the end when a Batch is alive. _set_sub() and _close_sub() keep the sub-panel
 * members in step and place the window again whenever the panel changes. A choice ends in
 * _choose(), which hands over the command and closes the menu; the object may be gone after that.
 */
#include "render/menu/menu_core.h"

namespace pindrel {

// Batches nest: on_motion() holds one while _set_sub() opens another, and the render waits for the
// outermost to end. The destructor uses the menu, so the menu must outlive the batch, and a
// render() that throws from there ends the program.
class MenuCore::Batch {
public:
    explicit Batch(MenuCore& m) : _m(m) { ++_m._batch_depth; }
    ~Batch() {
        if (--_m._batch_depth == 0 && _m._dirty) {
            _m._dirty = false;
            _m.render();
        }
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    MenuCore& _m;
};

// Nothing is placed or drawn here, since the virtual functions for that cannot reach the derived
// class during construction.
MenuCore::MenuCore(std::vector<MenuItem> items_, int x, int y)
    : items(std::move(items_)), _x(x), _y(y) {}

void MenuCore::_changed() {
    if (_batch_depth > 0)
        _dirty = true;
    else
        render();
}

int MenuCore::_height() const {
    // The menu:: prefix is needed: the bare name would find this member and call for no argument.
    return menu::_height(items);
}

int MenuCore::_sub_height() const {
    return _sub_items ? menu::_sub_height(*_sub_items) : 0;
}

int MenuCore::_item_at(int y) const {
    return menu::_item_at(items, y);
}

int MenuCore::_sub_item_at(int y) const {
    return _sub_items ? menu::_sub_item_at(*_sub_items, y) : -1;
}

int MenuCore::_win_h() const {
    // Reads the stored _sub_h, so that has to be up to date before the window is placed or viewed.
    return menu::window_height(_height(), _sub_items != nullptr, _sub_h);
}

QRect MenuCore::_place() {
    // Starting from the anchor, not from the last position, lets a window that was shifted to fit
    // an open sub-panel go back once the panel closes.
    const QRect r =
        menu::_place({_x, _y}, _height(), _sub_items != nullptr, _sub_h, _screen_area());
    _win_w = r.width();
    _move_window(r);
    return r;
}

menu::MenuView MenuCore::view() const {
    menu::MenuView v;
    v.items = items;
    v.hover = _hover;
    v.sub_open = _sub_items != nullptr;
    if (_sub_items)
        v.sub_items = *_sub_items;
    v.sub_hover = _sub_hover;
    v.win_w = _win_w;
    v.win_h = _win_h();
    return v;
}

void MenuCore::set_hover(int i) {
    if (i == _hover)
        return;
    _hover = i;
    _changed();
}

void MenuCore::_set_sub(int i) {
    Batch batch(*this);
    // An index out of range or an entry without a sub-panel closes whatever panel is open.
    if (i < 0 || i >= static_cast<int>(items.size()) || !items[i].is_sub()) {
        _close_sub();
        return;
    }
    // Resting on the same entry keeps the panel and its highlight as they are.
    if (i == _sub_idx)
        return;
    _keys_in_sub = false;
    _sub_idx = i;
    // Points into `items`, which is const, so the pointer holds for the life of the menu. It is
    // set before _sub_height(), which reads through it, and _sub_h before _place().
    _sub_items = &items[i].items;
    _sub_h = _sub_height();
    _sub_hover = -1;
    _place();
    _changed();
}

void MenuCore::_close_sub() {
    _keys_in_sub = false;
    if (_sub_idx == -1)
        return;
    _sub_idx = -1;
    _sub_items = nullptr;
    _sub_h = 0;
    _sub_hover = -1;
    _place();
    _changed();
}

void MenuCore::on_motion(int x, int y) {
    Batch batch(*this);
    // Over the sub-panel the main highlight is left alone, so the entry that opened the panel
    // stays lit.
    if (_sub_items && x >= WIDTH) {
        // Right of the window nothing is under the pointer, as a press there closes.
        const int j = x < _win_w ? _sub_item_at(y) : -1;
        if (j != _sub_hover) {
            _sub_hover = j;
            _changed();
        }
        _set_pointing(j >= 0);
        return;
    }
    const int i = _item_at(y);
    set_hover(i);
    if (i >= 0 && items[i].is_sub())
        _set_sub(i);
    else
        _close_sub();
    _set_pointing(i >= 0);
}

void MenuCore::on_leave() {
    // An open sub-panel stays open with its own highlight.
    set_hover(-1);
}

namespace {

// The entry after (or before) `from` that is not a separator, going round the end; -1
// when there is none. From -1 the first (or last) one.
int next_entry(const std::vector<MenuItem>& items, int from, int dir) {
    const int n = static_cast<int>(items.size());
    // Starts one step outside the list, so the first step lands on entry 0 going down or n - 1
    // going up.
    int i = from < 0 ? (dir > 0 ? -1 : n) : from;
    // The n-th try is `from` itself, so a lone entry finds itself again; an empty list skips the
    // loop and the division by n.
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from being negative: with n = 5, going up from 0 gives (-1
        // + 5) % 5 = 4.
        i = ((i + dir) % n + n) % n;
        if (!items[i].is_sep())
            return i;
    }
    return -1;
}

} // namespace

bool MenuCore::on_key(Key key) {
    // Only keys move into a sub-panel: with the pointer over it, keys act on the main one.
    if (_keys_in_sub && _sub_items && _sub_hover >= 0) {
        switch (key) {
        case Key::Up:
        case Key::Down: {
            const int j = next_entry(*_sub_items, _sub_hover, key == Key::Down ? 1 : -1);
            if (j != _sub_hover) {
                _sub_hover = j;
                _changed();
            }
            return true;
        }
        case Key::Left:
        case Key::Escape:
            _close_sub(); // the highlight goes back to the sub-panel's entry
            return true;
        case Key::Return:
        case Key::Space: {
            const MenuItem& chosen = (*_sub_items)[_sub_hover];
            // Without a command the key is used up and the menu stays open, whereas an entry of
            // the main column closes it even then.
            if (chosen.cmd)
                _choose(&chosen.cmd);
            return true;
        }
        case Key::Right:
            return true;
        }
        return false;
    }
    switch (key) {
    case Key::Up:
    case Key::Down: {
        Batch batch(*this);
        _close_sub();
        set_hover(next_entry(items, _hover, key == Key::Down ? 1 : -1));
        return true;
    }
    case Key::Escape:
        close();
        return true;
    case Key::Left:
        return true;
    case Key::Right:
    case Key::Return:
    case Key::Space: {
        if (_hover < 0 || _hover >= static_cast<int>(items.size()))
            return true;
        const MenuItem& item = items[_hover];
        if (item.is_sub()) {
            Batch batch(*this);
            _set_sub(_hover);
            // Has to follow _set_sub(), which clears the highlight and _keys_in_sub when it opens
            // a panel. If the panel has nothing but separators this is -1, and the keys go on
            // acting on the main column.
            _sub_hover = next_entry(item.items, -1, 1);
            _keys_in_sub = true;
            _changed();
        } else if (key != Key::Right) {
            _choose(&item.cmd);
        }
        return true;
    }
    }
    return false;
}

// `cmd` points into `items`; _run_after_close() takes its argument by value, so the command it
// receives does not depend on this menu surviving.
void MenuCore::_choose(const std::function<void()>* cmd) {
    if (cmd && *cmd)
        _run_after_close(*cmd);
    // The owner may destroy this object when it learns that the menu closed.
    close();
}

void MenuCore::on_click(int x, int y) {
    const std::function<void()>* chosen = nullptr;
    bool close_menu = false;
    {
        // The inner scope makes the batch render before _choose() runs, while the menu surely
        // still exists.
        Batch batch(*this);
        if (_sub_items && x >= WIDTH) {
            const int j = x < _win_w ? _sub_item_at(y) : -1;
            // -1 covers separators, the padding and anything right of the window; a press there
            // closes the menu. An entry without a command matches neither branch and leaves it
            // open.
            if (j == -1)
                close_menu = true;
            else if ((*_sub_items)[j].cmd) {
                close_menu = true;
                chosen = &(*_sub_items)[j].cmd;
            }
        } else if (x < PAD || x > WIDTH - PAD || y < PAD || y > _height() - PAD) {
            close_menu = true;
        } else if (const int i = _item_at(y); i == -1) {
            close_menu = true;
        } else if (items[i].is_sub()) {
            // A press on such an entry opens its panel, or leaves it open, and the menu stays.
            _set_sub(i);
        } else {
            close_menu = true;
            chosen = &items[i].cmd;
        }
    }
    if (close_menu)
        _choose(chosen);
}

} // namespace pindrel
