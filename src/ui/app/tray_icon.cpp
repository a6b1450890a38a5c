/*
 * Ties a system tray icon to the program: its clicks, menu commands and notifications end in calls
 * on App or in opening a folder. The menu is emptied and built again at each opening, so it shows
 * the closed notes, the time and the autostart setting of that moment. show_message() leaves the
 * notice's folder in _message_folder, where both a click on the notification and the next
 * fill_menu() find it. The tooltip's count changes only when notes_changed() is called.
 */
#include "ui/app/tray_icon.h"

#include "core/store/closed_notes.h"
#include "ui/app/app.h"
#include "ui/app/notice_texts.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

namespace pindrel {

TrayIcon::TrayIcon(App& app, const QIcon& icon) : _app(app) {
    _menu = std::make_unique<QMenu>();
    // Filled when it opens: nothing of it is read while the program starts.
    connect(_menu.get(), &QMenu::aboutToShow, this, &TrayIcon::fill_menu);
    // Without a tray on the desktop the icon waits unseen; Qt shows it once a
    // tray appears.
    _icon = new QSystemTrayIcon(icon, this);
    // The icon does not take ownership of the menu, so _menu has to keep it alive.
    _icon->setContextMenu(_menu.get());
    _icon->setToolTip(tooltip());
    connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            _app.show_all_notes();
        else if (r == QSystemTrayIcon::DoubleClick)
            _app.show_notes_list();
    });
    connect(_icon, &QSystemTrayIcon::messageClicked, this, [this] {
        if (!_message_folder.empty())
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(QString::fromStdU16String(_message_folder.u16string())));
    });
    // An icon without an image is never shown; isVisible() then stays false and show_message()
    // declines each notice.
    if (!icon.isNull())
        _icon->show();
}

bool TrayIcon::show_message(const Notice& notice) {
    // The icon can count as visible on a desktop without a tray, so the tray itself is asked for
    // too. False leaves it to the caller to show the notice another way.
    if (!_icon || !_icon->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages())
        return false;
    // Replaced even by an empty path, or a click on this notification would open the folder of an
    // earlier one.
    _message_folder = notice.folder;
    QString body = notice.body;
    if (!notice.folder.empty())
        body += QStringLiteral("\n（点击此通知：") + open_folder_label() + QStringLiteral("）");
    constexpr int SHOWN_MS = 20000;
    _icon->showMessage(notice.title, body, QSystemTrayIcon::Warning, SHOWN_MS);
    return true;
}

TrayIcon::~TrayIcon() {
    hide();
}

void TrayIcon::hide() {
    if (_icon)
        _icon->hide();
}

QString TrayIcon::tooltip() const {
    return QStringLiteral("檀屿 · %1 张便条").arg(_app.windows.size());
}

void TrayIcon::notes_changed() {
    if (_icon)
        _icon->setToolTip(tooltip());
}

QString TrayIcon::entry_text(const ClosedNote& note, const QDateTime& now) {
    QString label = QString::fromStdString(closed_note_label(note.record));
    // A tab would start the shortcut column, an ampersand a keyboard accelerator.
    label.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // A menu shows a doubled ampersand as one: "A&B" is passed as "A&&B" and reads "A&B".
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QDateTime at = QDateTime::fromString(QString::fromStdString(note.closed_at), Qt::ISODate);
    // A time that cannot be read leaves the label alone, without a tab, so the shortcut column
    // stays empty.
    if (!at.isValid())
        return label;
    QString when;
    // A note closed today gets only the time, such as 09:07; one from earlier this year gets month
    // and day as well, and one from another year the full date.
    if (at.date() == now.date())
        when = at.toString(QStringLiteral("HH:mm"));
    else if (at.date().year() == now.date().year())
        when = at.toString(QStringLiteral("M月d日 HH:mm"));
    else
        when = at.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
    return label + QLatin1Char('\t') + when;
}

void TrayIcon::fill_menu() {
    _menu->clear();
    App& app = _app;
    // Each command runs once the menu is gone, from the event loop, as the note menu's do.
    auto later = [this](std::function<void()> action) {
        // With `this` as the timer's context, a command still pending when the TrayIcon is
        // destroyed is dropped instead of run.
        return [this, action = std::move(action)] { QTimer::singleShot(0, this, action); };
    };
    connect(_menu->addAction(QStringLiteral("新建便条")), &QAction::triggered, this,
            later([&app] { app.add_note(); }));
    connect(_menu->addAction(QStringLiteral("显示全部便条")), &QAction::triggered, this,
            later([&app] { app.show_all_notes(); }));

    QMenu* recent = _menu->addMenu(QStringLiteral("最近关闭"));
    const auto& closed = app.closed_notes().entries();
    const QDateTime now = app.now();
    for (std::size_t i = 0; i < closed.size(); ++i)
        connect(recent->addAction(entry_text(closed[i], now)), &QAction::triggered, this,
                later([&app, i] { app.reopen_closed(i); }));
    // With no closed notes the submenu keeps its place but is greyed out.
    recent->setEnabled(!closed.empty());
    connect(_menu->addAction(QStringLiteral("便条列表")), &QAction::triggered, this,
            later([&app] { app.show_notes_list(); }));

    // The folder of the last notice, also where a click on the notification does nothing.
    if (!_message_folder.empty()) {
        const QUrl folder =
            QUrl::fromLocalFile(QString::fromStdU16String(_message_folder.u16string()));
        connect(_menu->addAction(open_folder_label()), &QAction::triggered, this,
                later([folder] { QDesktopServices::openUrl(folder); }));
    }

    _menu->addSeparator();
    QAction* autostart = _menu->addAction(QStringLiteral("开机自启"));
    autostart->setCheckable(true);
    autostart->setChecked(app.config.autostart);
    // Flips the stored setting, not the action's own check mark. The next opening reads the
    // setting again, so the mark then shows what the config holds.
    connect(autostart, &QAction::triggered, this,
            later([&app] { app.config.set_autostart(!app.config.autostart); }));
    _menu->addSeparator();
    connect(_menu->addAction(QStringLiteral("退出应用")), &QAction::triggered, this,
            later([&app] { app.quit_app(); }));
}

} // namespace pindrel
