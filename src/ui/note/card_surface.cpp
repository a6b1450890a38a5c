/*
 * Paints the last card image over the whole widget and sorts raw mouse events into signals by
 * button. show_image stores the image and schedules the repaint that shows it.
 */
#include "ui/note/card_surface.h"

#include "ui/menu/see_through.h"
#include "ui/note/card_accessible.h"

#include <QMouseEvent>
#include <QPainter>

namespace pindrel {

CardSurface::CardSurface(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to cover the full rect.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends moves only while a button is held, and moved would not fire on
    // hover.
    setMouseTracking(true);
    setCursor(Qt::SizeAllCursor);
    install_card_accessible(*this);
}

void CardSurface::show_image(QImage card) {
    _shown = std::move(card); // the image shown before is released here
    update();
}

void CardSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    SeeThrough::instance().paint(p, rect(), _shown);
}

void CardSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit primary_pressed(event);
    else if (event->button() == Qt::RightButton)
        emit secondary_pressed(event);
}

void CardSurface::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        emit dragged(event);
    else
        emit moved(event);
}

void CardSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit released(event);
}

void CardSurface::leaveEvent(QEvent*) {
    emit left();
}

} // namespace pindrel
