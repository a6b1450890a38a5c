#pragma once
// The program's icon in the desktop's tray, where the desktop has one: its tooltip names
// the program and counts the notes, a click brings every note forward, a double click
// opens the notes list, and its menu (in the desktop's own style) opens a note, shows them
// all, brings back a closed one, opens the notes list, switches the start with the system
// and quits.
#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace pindrel {

class App;
struct ClosedNote;
struct Notice;

class TrayIcon : public QObject {
public:
    TrayIcon(App& app, const QIcon& icon);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The number of open notes changed.
    void notes_changed();
    void hide();

    // Shows `notice` as the tray's notification (a click on it opens its folder); false
    // when the desktop has no tray to show it.
    bool show_message(const Notice& notice);

    QString tooltip() const;
    // The menu as it is shown, filled anew each time it opens.
    QMenu* menu() const { return _menu.get(); }
    void fill_menu();

    // A closed note's entry: its label, then (in the menu's shortcut column) when it was
    // closed, shorter the nearer that is to `now`.
    static QString entry_text(const ClosedNote& note, const QDateTime& now);

private:
    App& _app;
    std::unique_ptr<QMenu> _menu;
    QSystemTrayIcon* _icon = nullptr;
    std::filesystem::path _message_folder; // of the notification shown last
};

} // namespace pindrel
