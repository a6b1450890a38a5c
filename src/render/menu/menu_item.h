#pragma once
// One entry of a popup menu model. Models are plain values built anew by their owner
// each time a menu opens; the menu only reads them.
#include <functional>
#include <string>
#include <vector>

namespace pindrel {

// A command, a command with a check mark, an entry opening a sub-panel, a separator.
enum class MenuKind { cmd, check, sub, sep };

struct MenuItem {
    MenuKind type = MenuKind::cmd;
    std::string label;           // UTF-8; unused for a separator
    std::function<void()> cmd;   // run after the menu has closed; may be empty
    std::vector<MenuItem> items; // the sub-panel of a sub entry
    bool on = false;
    bool mark = false;

    bool marked() const { return on || mark; }
    bool is_sep() const { return type == MenuKind::sep; }
    bool is_sub() const { return type == MenuKind::sub; }
};

} // namespace pindrel
