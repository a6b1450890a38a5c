#pragma once
// The look of a note as its record and the settings give it: the style and colour the
// record shows, as the settings fill in and correct them, the font family it is drawn in,
// and the card it shows at a size. Plain functions of plain values, so that a note's card
// is known before its window exists and is tested without one.
#include "core/look/catalog.h"
#include "core/store/json.h"
#include "render/card/card_renderer.h"

#include <QDateTime>
#include <QSet>
#include <QSize>
#include <QString>
#include <string>

namespace pindrel {

// What the settings and the machine add to a record's own look.
struct LookSettings {
    std::string style;  // the style of a record that names none (or an unknown one)
    std::string colour; // the colour of such a record
    std::string font;   // the chosen family; "auto": each style's own
    const QSet<QString>* installed_fonts = nullptr; // none: only the styles' own families
};

struct NoteLook {
    std::string style_key;
    const Style* style = nullptr;
    std::string colour;
    const Palette* palette = nullptr;
};

NoteLook look_of(const LookSettings& settings, const Json& record);
// The chosen family where this machine can draw it, else the style's own.
std::string font_family_of(const LookSettings& settings, const Style& style);
// Controls and fonts grow with the card's width, within bounds.
double ui_scale_for(int w);
// What a card shows of a record at a size and device pixel ratio, nothing hovered or
// focused; `now` gives its date line.
CardState card_state_of(const LookSettings& settings, const Json& record, const NoteLook& look,
                        QSize size, double dpr, const QDateTime& now);

} // namespace pindrel
