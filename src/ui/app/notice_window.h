#pragma once
// A notice drawn by the program itself where the desktop has no tray to show one: a small
// card in the first note's colours and font, at the bottom right of the screen, with the
// notice's title and text, 打开文件夹 when it names a folder, and a close button. It stays
// until it is closed, since what it says is about the user's notes.
#include "core/look/catalog.h"
#include "ui/app/notice_texts.h"

#include <QFont>
#include <QWidget>

class QPaintEvent;

namespace pindrel {

struct NoticeLook {
    Palette palette;
    QFont font;
};

class NoticeWindow : public QWidget {
public:
    static constexpr int WIDTH = 360;
    static constexpr int MARGIN = 16; // from the screen's edge and between notices

    NoticeWindow(const Notice& notice, const NoticeLook& look);
    // Bottom right of the primary screen's free area, `below` pixels higher up.
    void place(int below);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Palette _palette;
};

} // namespace pindrel
