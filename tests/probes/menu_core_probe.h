#pragma once
// The tests' one view of the menu logic's protected members (see probes.h).
#include "render/menu/menu_core.h"

#include <utility>

namespace pindrel {

struct MenuCoreProbe {
    MenuCore& m;
    template <class... Args> decltype(auto) set_sub(Args&&... args) const {
        return m._set_sub(std::forward<Args>(args)...);
    }
    template <class... Args> decltype(auto) sub_height(Args&&... args) const {
        return m._sub_height(std::forward<Args>(args)...);
    }
};
inline MenuCoreProbe probe(MenuCore& m) {
    return {m};
}

} // namespace pindrel
