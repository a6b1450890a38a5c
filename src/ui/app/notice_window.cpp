/*
 * Builds a small frameless card from ordinary labels and buttons, and paints only its ground and
 * border by hand. The constructor lays everything out and fixes the size once, so place() can work
 * from a final height and paintEvent() needs nothing but the kept palette. Colours go through
 * solid() first, then either into the painter or, as text, into a style sheet. The window deletes
 * itself when closed, so a pointer kept to it has to be one that notices this.
 */
#include "ui/app/notice_window.h"

#include "render/draw/qt_colour.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace pindrel {

namespace {

// A notice window has no see-through ground: a glass style's colours are shown solid.
QColor solid(Rgba c) {
    c.a = 255;
    return qcolor(c);
}

// QColor::name() gives the form #rrggbb, which a style sheet takes as it is.
QString css(Rgba c) {
    return solid(c).name();
}

} // namespace

NoticeWindow::NoticeWindow(const Notice& notice, const NoticeLook& look)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      _palette(look.palette) {
    setObjectName(QStringLiteral("notice"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating); // never takes the keyboard from a note
    // The title and text as the window's name: task lists and screen readers show it.
    setWindowTitle(notice.title + QStringLiteral("：") + notice.body);
    setFont(look.font);
    setFixedWidth(WIDTH);

    auto* title = new QLabel(notice.title, this);
    QFont bold = look.font;
    bold.setBold(true);
    title->setFont(bold);
    auto* body = new QLabel(notice.body, this);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse); // a path can be copied
    const QString text_css = QStringLiteral("color: %1; background: transparent;");
    title->setStyleSheet(text_css.arg(css(_palette.fg)));
    body->setStyleSheet(text_css.arg(css(_palette.fg)));

    auto* close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("notice-close"));
    close->setFlat(true);
    close->setFixedSize(28, 28);
    QFont cross = look.font;
    // pointSizeF() is -1 for a font sized in pixels, and such a font keeps its size here. A 10 pt
    // font gives a 14 pt cross.
    if (cross.pointSizeF() > 0)
        cross.setPointSizeF(cross.pointSizeF() * 1.4);
    close->setFont(cross);
    close->setStyleSheet(
        QStringLiteral("color: %1; border: none; background: transparent;").arg(css(_palette.dim)));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 10, 14);
    layout->addLayout(top);
    layout->addWidget(body);
    if (!notice.folder.empty()) {
        auto* open = new QPushButton(open_folder_label(), this);
        open->setObjectName(QStringLiteral("notice-open-folder"));
        open->setStyleSheet(QStringLiteral("color: %1; background: %2; border: none;"
                                           " border-radius: 6px; padding: 5px 12px;")
                                .arg(css(_palette.accent_fg), css(_palette.accent)));
        // Built now and copied into the lambda, since `notice` is only a reference and may be gone
        // when the button is clicked.
        const QUrl folder =
            QUrl::fromLocalFile(QString::fromStdU16String(notice.folder.u16string()));
        connect(open, &QPushButton::clicked, this, [folder] { QDesktopServices::openUrl(folder); });
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        actions->addWidget(open);
        layout->addLayout(actions);
    }
    // Wrapped text is as high as the fixed width makes it, not as adjustSize guesses.
    layout->activate();
    // Has to come after the last widget is added: the height is measured once, and place() counts
    // on it.
    setFixedHeight(layout->totalHeightForWidth(WIDTH));
}

void NoticeWindow::place(int below) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1. On a free area 1920 wide that starts at
    // 0, right() is 1919 and the card's left edge lands at 1920 - 16 - 360 = 1544.
    move(free.right() + 1 - MARGIN - width(), free.bottom() + 1 - MARGIN - below - height());
}

void NoticeWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, solid(_palette.bg_top));
    ground.setColorAt(1, solid(_palette.bg_bottom));
    p.fillRect(rect(), ground);
    p.setPen(QPen(solid(_palette.line), 1));
    p.setBrush(Qt::NoBrush);
    // A pen one pixel wide is centred on its path, so the half pixel inset puts the line fully on
    // the outermost pixels instead of half outside the window.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace pindrel
