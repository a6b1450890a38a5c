#include "note/body_stand_in.h"

#include <QPainter>
#include <QPixmap>

namespace pindrel {

BodyStandIn::BodyStandIn(QWidget* parent, QImage pixels)
    : QWidget(parent), _pixels(std::move(pixels)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A press in the moment before the swap goes to the card beneath, as a press beside
    // the editor would.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

std::optional<QImage> BodyStandIn::pixels_of(QWidget& widget) {
    QImage img = widget.grab().toImage();
    if (img.isNull())
        return std::nullopt;
    if (img.hasAlphaChannel()) {
        img = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(row[x]) != 255)
                    return std::nullopt;
        }
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

void BodyStandIn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), _pixels);
}

} // namespace pindrel
