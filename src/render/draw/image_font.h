#pragma once
// Fonts for text drawn into images, by family and pixel size, cached for the run.
#include <QFont>
#include <QSet>
#include <QString>
#include <string>

namespace pindrel {

// The font file of the family (FONT_FILES) at `px` image pixels; where that file does
// not exist, the installed substitute with CJK glyphs (see font_substitute); else the fixed
// small default font.
const QFont& image_font(const std::string& family, int px);

// The installed family that draws `family` on this machine: the family itself when
// installed, else its substitute (楷体 -> AR PL UKai, 宋体 -> AR PL UMing, 微软雅黑 and 黑体 ->
// WenQuanYi Micro Hei, others -> the best installed CJK face). Empty when none exists.
QString font_substitute(const QString& family);

// True when the family, or the face of its own line in the substitute table, is among
// `installed`; the best-CJK fall-back of families without a line does not count.
bool font_family_installed(const QString& family, const QSet<QString>& installed);

} // namespace pindrel
