#include "ui/menu/popup_menu.h"

#include "core/look/catalog.h"
#include "core/os/input_focus.h"
#include "core/os/window_attrs.h"
#include "render/draw/colour_key.h"
#include "ui/menu/menu_accessible.h"
#include "ui/menu/scale_watch.h"
#include "ui/menu/see_through.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>

namespace pindrel {

namespace {

std::optional<MenuCore::Key> menu_key(int key) {
    switch (key) {
    case Qt::Key_Up:
        return MenuCore::Key::Up;
    case Qt::Key_Down:
        return MenuCore::Key::Down;
    case Qt::Key_Left:
        return MenuCore::Key::Left;
    case Qt::Key_Right:
        return MenuCore::Key::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return MenuCore::Key::Return;
    case Qt::Key_Space:
        return MenuCore::Key::Space;
    case Qt::Key_Escape:
        return MenuCore::Key::Escape;
    default:
        return std::nullopt;
    }
}

QPoint window_point(const QPointF& p) {
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

} // namespace

// The drawing surface: shows the menu's image as the desktop allows and hands the pointer
// and the keys to the menu.
class MenuCanvas : public QWidget {
public:
    MenuCanvas(PopupMenu& menu, QWidget* parent) : QWidget(parent), _menu(&menu) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(false);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void show_image(const QImage& shown) {
        _shown = shown;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SeeThrough::instance().paint(p, rect(), _shown);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (live()) {
            const QPoint p = window_point(e->position());
            _menu->on_motion(p.x(), p.y());
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (live() && e->button() == Qt::LeftButton) {
            const QPoint p = window_point(e->position());
            // The menu may close and its owner destroy it here: nothing touches it after.
            _menu->on_click(p.x(), p.y());
        }
    }
    void leaveEvent(QEvent*) override {
        if (live())
            _menu->on_leave();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const std::optional<MenuCore::Key> key = menu_key(e->key());
        // The menu may close and its owner destroy it here: nothing touches it after.
        if (live() && key && _menu->on_key(*key))
            e->accept();
        else
            QWidget::keyPressEvent(e);
    }

private:
    bool live() const { return _menu && _menu->is_open(); }

    QPointer<PopupMenu> _menu;
    QImage _shown;
};

PopupMenu::PopupMenu(QWidget* root, std::vector<MenuItem> items, int x, int y)
    : MenuCore(std::move(items), x, y), _root(root) {
    win = new QWidget(root, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    win->setAttribute(Qt::WA_DeleteOnClose, false);
    SeeThrough::prepare(*win);
    QPalette pal = win->palette();
    pal.setColor(QPalette::Window, key_colour());
    win->setPalette(pal);
    win->setAutoFillBackground(true);

    canvas = new MenuCanvas(*this, win);
    install_menu_accessible(*canvas, *this);

    _open = true;
    // The owner of the window may take it down first (the hidden main window at quit).
    connect(win, &QObject::destroyed, this, [this] { close(); });

    _place();
    render();
    // A compositor that starts or stops changes how the menu shows, not its image.
    connect(&SeeThrough::instance(), &SeeThrough::changed, this, [this] {
        if (!_open || !win || !canvas)
            return;
        SeeThrough::instance().shape(*win, _img, win->size());
        canvas->update();
    });
    platform::set_window_role(static_cast<std::uintptr_t>(win->winId()),
                              platform::WindowRole::PopupMenu);
    // A new scale of its screen: the menu is drawn again at once.
    new ScaleWatch(
        *win,
        [this] {
            if (_open)
                render();
        },
        this);
    win->show();
    if (QWindow* handle = win->windowHandle())
        handle->installEventFilter(this);
    _take_input();
}

PopupMenu::~PopupMenu() {
    close();
}

QWidget* PopupMenu::surface() const {
    return canvas;
}

void PopupMenu::_take_input() {
    if (!win || !canvas)
        return;
    win->raise();
    win->activateWindow();
    canvas->setFocus(Qt::PopupFocusReason);
    canvas->grabMouse();
    canvas->grabKeyboard();
    platform::force_keyboard_focus(static_cast<std::uintptr_t>(win->winId()));
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event) {
    // A window manager maps the window later than show() returns, and a grab or focus on
    // a window that is not viewable fails: take them again once it is on the screen.
    if (event->type() == QEvent::Expose && _open && win && watched == win->windowHandle() &&
        win->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        _take_input();
    }
    return QObject::eventFilter(watched, event);
}

void PopupMenu::close() {
    if (!_open)
        return;
    _open = false;
    if (canvas) {
        canvas->releaseKeyboard();
        canvas->releaseMouse();
    }
    if (win) {
        win->hide();
        // Not deleted here: the press or key handler that closed the menu still runs on
        // the surface.
        win->deleteLater();
    }
    emit closed();
}

const QScreen* PopupMenu::_anchor_screen() const {
    if (const QScreen* screen = QGuiApplication::screenAt(QPoint(_x, _y)))
        return screen;
    return QGuiApplication::primaryScreen();
}

QRect PopupMenu::_screen_area() const {
    const QScreen* screen = _anchor_screen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void PopupMenu::_move_window(const QRect& rect) {
    if (win)
        win->setGeometry(rect);
    // Only placement changes the window's size, so the surface follows it here.
    if (canvas)
        canvas->setGeometry(0, 0, rect.width(), rect.height());
}

void PopupMenu::render() {
    menu::MenuView now = view();
    // At the ratio of the screen the window shows on, which its backing store has; before
    // the window has a native one, of the screen it opens on.
    const QWindow* handle = win ? win->windowHandle() : nullptr;
    const QScreen* screen = handle && handle->screen() ? handle->screen() : _anchor_screen();
    now.dpr = screen ? screen->devicePixelRatio() : 1.0;
    const bool resized =
        _img.size() != QSize(now.win_w, now.win_h) || _img.devicePixelRatio() != now.dpr;
    _img = _shown_view ? menu::rerender(*_shown_view, _img, now) : menu::render(now);
    _shown_view = now;
    if (canvas)
        canvas->show_image(_img);
    // Highlights never produce the key colour: the see-through pixels change with the size.
    if (win && resized)
        SeeThrough::instance().shape(*win, _img, QSize(now.win_w, now.win_h));
}

void PopupMenu::_set_pointing(bool pointing) {
    if (canvas)
        canvas->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PopupMenu::_run_after_close(std::function<void()> cmd) {
    QObject* context = _root ? static_cast<QObject*>(_root.data()) : qApp;
    QTimer::singleShot(0, context, [w = win, cmd = std::move(cmd)] {
        // The window is gone before the action runs, whatever the event loop did first.
        delete w.data();
        cmd();
    });
}

} // namespace pindrel
