/*
 * Resolves a note's record against the settings into a style, palette, font and scale, then fills
 * the card state from them. The look must be resolved first, since the card state takes its style
 * and palette pointers from it.
 */
#include "render/card/note_look.h"

#include "core/store/note_mode.h"
#include "core/store/record_fields.h"
#include "render/draw/image_font.h"

#include <algorithm>

namespace pindrel {

NoteLook look_of(const LookSettings& settings, const Json& record) {
    NoteLook look;
    // The style is settled before the colour, because a colour key is only looked up among the
    // palettes of that style.
    look.style_key = std::string(style_key_or_default(record_key(record, "style", settings.style)));
    look.style = &style_or_default(look.style_key);
    look.colour = palette_key_or_first(*look.style, record_key(record, "color", settings.colour));
    look.palette = look.style->find_palette(look.colour);
    return look;
}

std::string font_family_of(const LookSettings& settings, const Style& style) {
    if (settings.font != "auto" && settings.installed_fonts &&
        font_family_installed(QString::fromStdString(settings.font), *settings.installed_fonts))
        return settings.font;
    return style.font;
}

// Width 340 gives 1; the scale stops at 0.75 below 255 pixels and at 1.4 above 476.
double ui_scale_for(int w) {
    return std::min(1.4, std::max(0.75, w / 340.0));
}

CardState card_state_of(const LookSettings& settings, const Json& record, const NoteLook& look,
                        QSize size, double dpr, const QDateTime& now) {
    CardState state;
    state.w = size.width();
    state.h = size.height();
    state.dpr = dpr;
    state.style = look.style;
    state.pal = look.palette;
    state.font_family = font_family_of(settings, *look.style);
    state.u = ui_scale_for(size.width());
    state.mode = mode_of(record);
    state.pinned = record_bool(record, "pinned", true);
    state.date_text = now.toString(QStringLiteral("MM月dd日 HH:mm")).toStdString();
    return state;
}

} // namespace pindrel
