/*
 * Builds MenuItem trees for the menu tests out of small helpers. entry() is the base that
 * marked_cmd() and sub() add to, and note_menu() joins the pieces in a fixed order. Tests find
 * entries by index and by pixel position, so adding, removing or reordering one shifts what they
 * expect. Actions keep the plain log pointer, so the log must outlive the items and their copies.
 */
#pragma once
// The note menu as the note window builds it, with actions that log their labels.
#include "render/menu/menu_item.h"

#include <string>
#include <vector>

namespace pindrel::test {

inline MenuItem entry(MenuKind type, std::string label, std::vector<std::string>* log,
                      bool on = false) {
    MenuItem it;
    it.type = type;
    it.label = std::move(label);
    it.on = on;
    // A null log leaves cmd empty, which gives tests an entry without an action. The label is
    // captured by value, so the action does not depend on the item staying alive.
    if (log && (it.type == MenuKind::cmd || it.type == MenuKind::check))
        it.cmd = [log, l = it.label] { log->push_back(l); };
    return it;
}

inline MenuItem sep() {
    MenuItem it;
    it.type = MenuKind::sep;
    return it;
}

inline MenuItem marked_cmd(std::string label, std::vector<std::string>* log, bool mark) {
    MenuItem it = entry(MenuKind::cmd, std::move(label), log);
    it.mark = mark;
    return it;
}

inline MenuItem sub(std::string label, std::vector<MenuItem> items) {
    // The sub entry itself never gets an action; its children arrive with theirs already bound.
    MenuItem it = entry(MenuKind::sub, std::move(label), nullptr);
    it.items = std::move(items);
    return it;
}

// Eight fonts: as many as the font panel lists where every family is installed.
inline std::vector<MenuItem> font_entries(std::vector<std::string>* log) {
    std::vector<MenuItem> out;
    for (const char* l : {"随风格默认", "楷体", "圆体", "宋体", "雅黑", "行楷", "仿宋", "黑体"})
        out.push_back(marked_cmd(l, log, std::string(l) == "随风格默认"));
    return out;
}

// Entry bands: 0 8-44, 1 44-80, 2 sep, 3 90-126, 4 126-162, 5 162-198, 6 sep, 7 208-244,
// 8 244-280, 9 sep, 10 290-326.
inline std::vector<MenuItem> note_menu(std::vector<std::string>* log) {
    // Eight entries of 36, three separators of 10 and two margins of 8 make the height of 334 the
    // tests expect.
    return {
        entry(MenuKind::cmd, "新建便条", log),
        entry(MenuKind::cmd, "便签 / 待办", log),
        sep(),
        sub("外观风格", {marked_cmd("便签纸", log, true), marked_cmd("液态玻璃", log, false),
                         marked_cmd("中式水墨", log, false)}),
        sub("主题颜色", {marked_cmd("便签黄", log, true), marked_cmd("樱花粉", log, false),
                         marked_cmd("抹茶绿", log, false), marked_cmd("天空蓝", log, false)}),
        sub("字体", font_entries(log)),
        sep(),
        entry(MenuKind::check, "置顶显示", log, true),
        entry(MenuKind::check, "开机自启", log, false),
        sep(),
        entry(MenuKind::cmd, "退出应用", log),
    };
}

} // namespace pindrel::test
