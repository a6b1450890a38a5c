#pragma once
// The drawing surface that fills a note window: shows the last card image as the desktop
// allows (see SeeThrough) and hands pointer events to the note.
#include <QImage>
#include <QWidget>

class QMouseEvent;

namespace pindrel {

class CardSurface : public QWidget {
    Q_OBJECT
public:
    explicit CardSurface(QWidget* parent);

    // Shows `card` from the top-left corner.
    void show_image(QImage card);
    const QImage& shown() const { return _shown; }

signals:
    void primary_pressed(QMouseEvent* event);
    void secondary_pressed(QMouseEvent* event);
    void dragged(QMouseEvent* event); // moved with the primary button held
    void released(QMouseEvent* event);
    void moved(QMouseEvent* event); // moved without the primary button
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage _shown;
};

} // namespace pindrel
