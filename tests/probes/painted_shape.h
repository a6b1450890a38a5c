#pragma once
// A window's shape as the painter and Qt's masks make it: the card laid over the
// key colour in full, scaled to the window by nearest pixels, every pixel but the key.
// Slow, and the answer the quick reading of the card must give.
#include "render/draw/colour_key.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <string>

namespace pindrel::test {

inline QRegion painted_shape(const QImage& card, QSize size) {
    QImage shown(card.size(), QImage::Format_RGB32);
    shown.setDevicePixelRatio(card.devicePixelRatio());
    shown.fill(key_colour());
    {
        QPainter p(&shown);
        p.drawImage(QPointF(0, 0), card);
    }
    if (shown.size() != size) {
        shown = shown.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        shown.setDevicePixelRatio(1.0);
    }
    const QImage not_key = shown.createMaskFromColor(key_colour().rgb(), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(not_key));
}

// A region for a failure message: its bounds and how many rectangles it keeps.
inline std::string describe(const QRegion& r) {
    const QRect b = r.boundingRect();
    return std::to_string(r.rectCount()) + " rects in " + std::to_string(b.x()) + "," +
           std::to_string(b.y()) + " " + std::to_string(b.width()) + "x" +
           std::to_string(b.height());
}

} // namespace pindrel::test
