#pragma once
// Real mouse and key events for the sensor dialogs' tests, delivered the way
// the window system delivers them.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace DialogEvents {

/// A left click in the middle of the button.
inline void Click(QAbstractButton* pButton) {
    const QPointF pt = QRectF(pButton->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, pt, pButton->mapToGlobal(pt), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pButton, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, pButton->mapToGlobal(pt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pButton, &release);
}

/// A key pressed and released on the widget.
inline void Key(QWidget* pWidget, int nKey, const QString& strText = {}) {
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pWidget, &release);
}

} // namespace DialogEvents
