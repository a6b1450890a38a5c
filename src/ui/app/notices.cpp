/*
 * Decides whether a notice is dropped, kept waiting or shown, and by which means. Until ready() is
 * called, tell() only queues; ready() then sends the queue through tell() again, so early notices
 * meet the same gap per cause as later ones. The tray is tried first, and a NoticeWindow is made
 * only when there is no tray or it declines. After end() nothing is queued or shown.
 */
#include "ui/app/notices.h"

#include "ui/app/tray_icon.h"

#include <chrono>
#include <utility>

namespace pindrel {

namespace {

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Notices::Notices(std::function<NoticeLook()> look, std::function<std::int64_t()> clock_ms)
    : _look(std::move(look)), _clock_ms(clock_ms ? std::move(clock_ms) : steady_ms) {}

Notices::~Notices() {
    end();
}

void Notices::tell(Notice notice) {
    if (_ended)
        return;
    if (!_ready) {
        _waiting.push_back(std::move(notice));
        return;
    }
    const std::int64_t now = _clock_ms();
    const auto last = _last_shown.find(notice.cause);
    // A repeat 59999 ms after the last one shown is dropped, one at 60000 ms is shown. A dropped
    // notice leaves the stored time alone, so a steady stream still gets through once a minute.
    if (last != _last_shown.end() && now - last->second < SAME_CAUSE_GAP_MS)
        return;
    _last_shown[notice.cause] = now;
    _show(notice);
    _told.push_back(std::move(notice));
}

void Notices::ready(TrayIcon* tray) {
    _tray = tray;
    // Set before the loop, or tell() would put the notices back in the queue.
    _ready = true;
    for (Notice& notice : std::exchange(_waiting, {}))
        tell(std::move(notice));
}

void Notices::_show(const Notice& notice) {
    if (_tray && _tray->show_message(notice))
        return;
    // Closed windows have deleted themselves and left null pointers; these must go first, as the
    // loop below uses each pointer unchecked.
    std::erase_if(_windows, [](const QPointer<NoticeWindow>& w) { return w.isNull(); });
    auto* window = new NoticeWindow(notice, _look());
    int below = 0;
    for (const QPointer<NoticeWindow>& w : _windows)
        below += w->height() + NoticeWindow::MARGIN;
    window->place(below);
    window->show();
    _windows.emplace_back(window);
}

void Notices::end() {
    _ended = true;
    _waiting.clear();
    for (const QPointer<NoticeWindow>& w : std::exchange(_windows, {}))
        delete w.data();
}

std::vector<NoticeWindow*> Notices::windows() const {
    std::vector<NoticeWindow*> open;
    for (const QPointer<NoticeWindow>& w : _windows)
        if (w)
            open.push_back(w.data());
    return open;
}

} // namespace pindrel
