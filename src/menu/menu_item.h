#pragma once
// One entry of a popup menu model. Models are plain values built anew by their owner
// each time a menu opens; the menu only reads them.
#include <functional>
#include <string>
#include <vector>

namespace pindrel {

struct MenuItem {
    std::string type;            // "cmd", "check", "sub" or "sep"
    std::string label;           // UTF-8; unused for "sep"
    std::function<void()> cmd;   // run after the menu has closed; may be empty
    std::vector<MenuItem> items; // the sub-panel of a "sub"
    bool on = false;
    bool mark = false;

    bool marked() const { return on || mark; }
    bool is_sep() const { return type == "sep"; }
    bool is_sub() const { return type == "sub"; }
};

} // namespace pindrel
