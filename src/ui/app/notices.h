#pragma once
// What the user is told of their files: each notice once, at most one a minute for the same
// cause, through the tray's notification where the desktop has a tray, else drawn by the
// program itself (notice_window.h). Notices told before the first note is on screen wait
// for it.
#include "ui/app/notice_texts.h"
#include "ui/app/notice_window.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pindrel {

class TrayIcon;

class Notices : public QObject {
public:
    static constexpr std::int64_t SAME_CAUSE_GAP_MS = 60000;

    // `look`: the first note's look, asked for each drawn notice; `clock_ms`: a steady
    // clock in milliseconds (empty: the system's).
    explicit Notices(std::function<NoticeLook()> look, std::function<std::int64_t()> clock_ms = {});
    ~Notices() override;
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    void tell(Notice notice);
    // The first note is on screen; `tray` (may be null) shows notices from now on.
    void ready(TrayIcon* tray);
    // Drawn notices go; nothing more is shown.
    void end();

    // Every notice shown in this run, in order.
    const std::vector<Notice>& told() const { return _told; }
    // The drawn notices still on screen, oldest first.
    std::vector<NoticeWindow*> windows() const;

private:
    void _show(const Notice& notice);

    std::function<NoticeLook()> _look;
    std::function<std::int64_t()> _clock_ms;
    std::map<std::string, std::int64_t> _last_shown; // by cause
    std::vector<Notice> _waiting;
    std::vector<Notice> _told;
    std::vector<QPointer<NoticeWindow>> _windows;
    TrayIcon* _tray = nullptr;
    bool _ready = false;
    bool _ended = false;
};

} // namespace pindrel
