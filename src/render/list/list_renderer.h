#pragma once
// One row of the notes list as a pure function of a small state: the note's colour as a
// swatch shaped after its style, its title with the matched characters marked, when it
// last changed, the line a match lies on further down, and whether it is closed. Drawn at
// SCALE image pixels per device pixel and scaled down, so it is sharp at every scale.
#include "core/look/catalog.h"
#include "core/search/note_search.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace pindrel {

inline constexpr int LIST_ROW_H = 54; // window pixels, times the ui scale

// Ranges [begin, end) of a QString's UTF-16 units.
using TextMarks = std::vector<std::pair<int, int>>;

struct ListRowState {
    QString title;
    TextMarks title_marks;
    QString detail; // may be empty
    TextMarks detail_marks;
    QString when; // when the note last changed; may be empty
    bool closed = false;
    bool selected = false;
    bool focused = false; // the list has the keyboard focus: the selection shows strong
    // The note's own look, shown by the swatch.
    const Palette* note_palette = nullptr;
    Decor note_decor = Decor::skeuo;
    // The list's look.
    const Palette* pal = nullptr;
    std::string font_family;
    double u = 1.0;
    int w = 360; // window pixels
    double dpr = 1.0;

    bool operator==(const ListRowState&) const = default;
};

// The byte ranges `spans` of the UTF-8 `text` as ranges of the QString made from it.
TextMarks utf16_marks(const std::string& text, const std::vector<TextMatch::Span>& spans);
// "18:30" today, "1月3日" earlier this year, "2026年12月1日" before; empty for an invalid time.
QString when_label(const QDateTime& changed, const QDateTime& now);
// What the label of a closed row says beside its time.
inline constexpr const char* CLOSED_MARK = "已关闭";

// The row before the downsample: w*SCALE x h*SCALE image pixels at the state's dpr 1.
QImage draw_list_row(const ListRowState& state);
// The finished row: w x LIST_ROW_H*u window pixels (times dpr), opaque, premultiplied ARGB.
QImage render_list_row(const ListRowState& state);
// The row's height in window pixels at a ui scale.
int list_row_height(double u);

} // namespace pindrel
