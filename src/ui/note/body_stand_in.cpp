#include "ui/note/body_stand_in.h"

#include <QBackingStore>
#include <QPainter>

namespace pindrel {

BodyStandIn::BodyStandIn(QWidget* parent, QImage pixels)
    : QWidget(parent), _pixels(std::move(pixels)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A press in the moment before the swap goes to the card beneath, as a press beside
    // the editor would.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

std::optional<QImage> BodyStandIn::shown_pixels(QWidget& widget) {
    QWidget* const window = widget.window();
    QBackingStore* const store = window->backingStore();
    QPaintDevice* const device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    // The toolkit paints a window into an image of its own, which holds the last paint
    // until the next: read now, it is what went to the screen.
    const QImage& all = *static_cast<QImage*>(device);
    const double dpr = window->devicePixelRatioF();
    if (all.size() != window->size() * dpr)
        return std::nullopt;
    const QRect at(widget.mapTo(window, QPoint(0, 0)) * dpr, widget.size() * dpr);
    if (!all.rect().contains(at))
        return std::nullopt;
    QImage img = all.copy(at);
    if (img.hasAlphaChannel()) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(row[x]) != 255)
                    return std::nullopt;
        }
    }
    img = img.convertToFormat(QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    return img;
}

void BodyStandIn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), _pixels);
}

} // namespace pindrel
