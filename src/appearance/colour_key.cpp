#include "appearance/colour_key.h"

#include "appearance/catalog.h"
#include "appearance/qt_colour.h"

#include <QBitmap>
#include <QPainter>

namespace pindrel {

QColor key_colour() {
    return qcolor(TRANSPARENT);
}

QImage compose_over_key(const QImage& card) {
    QImage out(card.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(card.devicePixelRatio());
    out.fill(key_colour());
    QPainter p(&out);
    p.drawImage(QPointF(0, 0), card);
    return out;
}

QRegion opaque_region(const QImage& shown) {
    // The MaskInColor form yields the bitmap whose region covers every pixel but the key.
    QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    const QImage not_key = rgb.createMaskFromColor(key_colour().rgb(), Qt::MaskInColor);
    return QRegion(QBitmap::fromImage(not_key));
}

} // namespace pindrel
