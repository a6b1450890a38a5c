#include "ui/menu/see_through.h"

#include "core/look/catalog.h"
#include "core/os/compositing.h"
#include "render/draw/colour_key.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace pindrel {

SeeThrough& SeeThrough::instance() {
    // Owned by the application object, so the watch ends with Qt's display.
    static QPointer<SeeThrough> one;
    if (!one)
        one = new SeeThrough();
    return *one;
}

SeeThrough::SeeThrough() : QObject(qApp) {
    _watch = std::make_unique<platform::CompositorWatch>([this] {
        if (!_decided)
            emit changed();
    });
}

SeeThrough::~SeeThrough() = default;

bool SeeThrough::per_pixel() const {
    return _decided ? *_decided : _watch->blends();
}

void SeeThrough::prepare(QWidget& window) {
    // On Windows this makes a frameless window a layered one, shown by its pixels' alpha.
    window.setAttribute(Qt::WA_TranslucentBackground);
}

namespace {

// The shape goes to the native window alone where there is one: a widget's mask would
// also clip each of its paints, and the painter keeps the spans of that clip with the
// window's backing store, about 0.3 MiB for a note. On screen the pixels are the same.
//
// Only a changed shape is set: Windows makes the window's region anew on every call, and
// under Wine each one also redoes the window's X shape, which loses the activation of the
// click that repainted the card, so the note never gets the keyboard.
void set_shape(QWidget& window, const QRegion& region) {
    QWindow* native = window.windowHandle();
    if (native && window.mask().isEmpty() && native->mask() == region)
        return;
    if (!window.mask().isEmpty())
        window.clearMask();
    if (native)
        native->setMask(region);
    else if (!region.isEmpty())
        window.setMask(region);
}

} // namespace

void SeeThrough::shape(QWidget& window, const QImage& image, QSize size) const {
    if (per_pixel()) {
        set_shape(window, QRegion());
        return;
    }
    // The shape is in window pixels, also where the image has more.
    set_shape(window, opaque_region(image, size));
}

void SeeThrough::paint(QPainter& painter, const QRect& area, const QImage& image) const {
    if (per_pixel()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(area, key_colour());
    }
    if (!image.isNull())
        painter.drawImage(area.topLeft(), image);
}

void SeeThrough::decide_for_tests(std::optional<bool> per_pixel) {
    const bool before = this->per_pixel();
    _decided = per_pixel;
    if (this->per_pixel() != before)
        emit changed();
}

} // namespace pindrel
