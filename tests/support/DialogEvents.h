#pragma once
// Real mouse and key events for the sensor dialogs' tests, delivered the way
// the window system delivers them.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace DialogEvents {

/// A left click on the button: a few pixels in from its left edge (on the
/// mark of a check box or radio button), half-way down.
inline void Click(QAbstractButton* pButton) {
    const QPointF pt(std::min(8, pButton->width() / 2), pButton->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, pt, pButton->mapToGlobal(pt), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pButton, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, pButton->mapToGlobal(pt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pButton, &release);
}

/// Clicks a check box when it is not yet as bChecked asks.
inline void SetChecked(QAbstractButton* pButton, bool bChecked) {
    if (pButton->isChecked() != bChecked) Click(pButton);
}

/// A key pressed and released on the widget.
inline void Key(QWidget* pWidget, int nKey, const QString& strText = {}) {
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, strText);
    QCoreApplication::sendEvent(pWidget, &release);
}

/// The key pressed and released nTimes on the widget.
inline void Key(QWidget* pWidget, int nKey, int nTimes) {
    for (int i = 0; i < nTimes; ++i)
        Key(pWidget, nKey);
}

/// A left click in the middle of the widget.
inline void ClickCentre(QWidget* pWidget) {
    const QPointF pt = QRectF(pWidget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, pt, pWidget->mapToGlobal(pt), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, pWidget->mapToGlobal(pt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pWidget, &release);
}

} // namespace DialogEvents
