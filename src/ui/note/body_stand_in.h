#pragma once
// The note's body as the start before left it, shown in place of the editor for the
// window's first paint: laying out and shaping the text is most of what a note's first
// show costs, and none of it is seen before that paint. The pixels are those the editor
// paints for the same text, font, size and colours, so the swap to the editor right after
// the paint changes none of them.
#include <QImage>
#include <QWidget>
#include <optional>

namespace pindrel {

class BodyStandIn : public QWidget {
public:
    // `pixels` carry their device pixel ratio; the caller places the stand-in where the
    // editor would be.
    BodyStandIn(QWidget* parent, QImage pixels);

    const QImage& pixels() const { return _pixels; }

    // Right after a paint of the window: what it put on screen where `widget` is, opaque
    // (RGB32) with the window's device pixel ratio. Read from the window's own pixels, as
    // a paint into an image of its own may draw text otherwise (without subpixel
    // smoothing). None when the window keeps no such pixels or they are see-through
    // there, which a stand-in could not show.
    static std::optional<QImage> shown_pixels(QWidget& widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _pixels;
};

} // namespace pindrel
