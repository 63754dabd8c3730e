/*
 * Builds a grid with one button per character of KEYPAD_KEYS, three to a row. Each button is named
 * "key_" plus its character, so KeyButton can find it, and a click passes the character to Press.
 * Press copies the edit's text, caret and selection into a CKeypadEdit, lets it apply the key,
 * then writes the text and caret back. The keypad also filters the edit's events to correct its
 * first focus. AddKeypadDialogFoot places a keypad and a Done/Cancel row under an edit.
 */
#include "sensors/ui/NumericKeypad.h"

#include "sensors/KeypadEdit.h"
#include "sensors/ui/ChannelSelectionBox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

CNumericKeypad::CNumericKeypad(QLineEdit* pEdit, QWidget* pParent) : QWidget(pParent), m_pEdit(pEdit) {
    setObjectName(QStringLiteral("CNumericKeypad"));
    auto* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(0, 0, 0, 0);
    int nIndex = 0;
    for (char cKey : KEYPAD_KEYS) {
        const QChar key = QLatin1Char(cKey);
        auto* pButton = new QPushButton(QString(key), this);
        pButton->setObjectName(QStringLiteral("key_") + key);
        // Without the focus, a click leaves the edit's selection and caret as they were for Press
        // to read.
        pButton->setFocusPolicy(Qt::NoFocus);
        // This keeps a key button from becoming the dialog's default button.
        pButton->setAutoDefault(false);
        pButton->setMinimumSize(48, 40);
        // E.g. the fifth key (index 4) goes to row 1, column 1.
        pGrid->addWidget(pButton, nIndex / 3, nIndex % 3);
        connect(pButton, &QPushButton::clicked, this, [this, key] { Press(key); });
        ++nIndex;
    }
    // With a null edit no filter is installed, and Press returns at once.
    if (m_pEdit) m_pEdit->installEventFilter(this);
}

bool CNumericKeypad::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // A dialog gives its first focus as if by Tab, which selects the whole
    // text: the first key would then go in front of it. The edit is shown
    // with the caret at the end instead, ready for the keypad.
    if (pWatched == m_pEdit && pEvent->type() == QEvent::FocusIn && !m_bFirstFocusSeen) {
        // The flag is set on the first FocusIn whatever its reason, so only the very first focus
        // is ever corrected.
        m_bFirstFocusSeen = true;
        if (static_cast<QFocusEvent*>(pEvent)->reason() == Qt::TabFocusReason) {
            // A focus-in with another reason is sent in its place, so the edit still handles
            // gaining focus but does not select all. Returning true then drops the Tab-reason
            // event.
            QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(m_pEdit, &plain);
            m_pEdit->deselect();
            m_pEdit->setCursorPosition(static_cast<int>(m_pEdit->text().size()));
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

QPushButton* CNumericKeypad::KeyButton(QChar key) const {
    return findChild<QPushButton*>(QStringLiteral("key_") + key, Qt::FindDirectChildrenOnly);
}

void CNumericKeypad::Press(QChar key) {
    if (!m_pEdit) return;
    CKeypadEdit edit;
    edit.strText = m_pEdit->text();
    edit.nCursor = m_pEdit->cursorPosition();
    // With no selection, the start equals the caret, so CKeypadEdit sees an empty selection.
    edit.nSelectionStart = m_pEdit->hasSelectedText() ? m_pEdit->selectionStart() : edit.nCursor;
    edit.Press(key);
    // setText moves the caret to the end, so the caret from CKeypadEdit is restored afterwards.
    m_pEdit->setText(edit.strText);
    m_pEdit->setCursorPosition(edit.nCursor);
    m_pEdit->setFocus();
}

CKeypadDialogFoot AddKeypadDialogFoot(QDialog* pDialog, QBoxLayout* pLayout, QLineEdit* pEdit) {
    CKeypadDialogFoot foot;
    foot.pKeypad = new CNumericKeypad(pEdit, pDialog);
    pLayout->addWidget(foot.pKeypad);

    const CDoneCancelRow row = AddDoneCancelRow(pDialog, pLayout);
    foot.pDone = row.pDone;
    foot.pCancel = row.pCancel;
    QObject::connect(foot.pDone, &QPushButton::clicked, pDialog, &QDialog::accept);

    // The caret goes to the end, as the keypad's focus filter would also place it.
    pEdit->setFocus();
    pEdit->setCursorPosition(static_cast<int>(pEdit->text().size()));
    return foot;
}
