#pragma once
// How a self-drawn window (a note, a menu) shows its image. Where the desktop blends
// windows, by the alpha of each pixel, so that the rounded rim mixes into whatever lies
// behind; elsewhere over the colour key, with a window shape cut to the image.
#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>
#include <optional>

class QPainter;
class QRect;
class QWidget;

namespace pindrel {

namespace platform {
class CompositorWatch;
}

class SeeThrough : public QObject {
    Q_OBJECT
public:
    // The program's one instance, made on first use once the application object exists.
    static SeeThrough& instance();
    ~SeeThrough() override;

    // Whether windows show their images by per-pixel alpha now.
    bool per_pixel() const;
    // For a top-level window before it is first shown: an alpha channel wherever the
    // desktop may blend, so that a compositor starting later needs no new window.
    static void prepare(QWidget& window);
    // Gives `window` the shape its `image` (of `size` window pixels, at any device pixel
    // ratio) needs now: none with per-pixel alpha, else the pixels that are not the key.
    void shape(QWidget& window, const QImage& image, QSize size) const;
    // Paints `image` from the top-left corner of `area`, over the key colour or, with
    // per-pixel alpha, over nothing.
    void paint(QPainter& painter, const QRect& area, const QImage& image) const;

    // Test probe: decides the answer in place of the desktop; nullopt gives it back.
    void decide_for_tests(std::optional<bool> per_pixel);

signals:
    void changed();

private:
    SeeThrough();

    std::unique_ptr<platform::CompositorWatch> _watch;
    std::optional<bool> _decided;
};

} // namespace pindrel
