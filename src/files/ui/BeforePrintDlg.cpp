/*
 * A modal dialog that edits the page header of a print: four text fields and the black-and-white
 * and grid options. Values travel in three steps. SetHeader copies a CPrintHeader into the member
 * fields and pushes them into the controls, accept reads the controls back into the fields, and
 * Header builds a new CPrintHeader from the fields. RunBeforePrintDlg chains these steps, so the
 * caller's header changes only on OK. An event filter on the four fields selects a field's text
 * whenever it takes the focus.
 */
#include "files/ui/BeforePrintDlg.h"

#include "graph/DCEx.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CBeforePrintDlg::CBeforePrintDlg(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Personal Information"));
    QFont font(MapFontFace(QStringLiteral("Arial Unicode MS")));
    font.setPointSize(12);
    setFont(font);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(
        new QLabel(QStringLiteral("Please provide additional informations for printing."), this));
    auto* pGrid = new QGridLayout;
    // The fields are created in their tab order, title first, so the title is the first field to
    // take the focus.
    m_pTitle = new QLineEdit(this);
    m_pName = new QLineEdit(this);
    m_pClass = new QLineEdit(this);
    m_pComments = new QPlainTextEdit(this);
    m_pComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the comments instead of typing a tab character, so the keyboard can still reach
    // the check boxes and the buttons.
    m_pComments->setTabChangesFocus(true);
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pName->setObjectName(QStringLiteral("name"));
    m_pClass->setObjectName(QStringLiteral("class"));
    m_pComments->setObjectName(QStringLiteral("comments"));
    // The texts come from the last print, save or loaded file: each field's
    // text is selected when it takes the focus, so that typing replaces it
    // (a click or Tab into a field, and the title when the dialog opens).
    for (QWidget* pEdit : {static_cast<QWidget*>(m_pTitle), static_cast<QWidget*>(m_pName),
                           static_cast<QWidget*>(m_pClass), static_cast<QWidget*>(m_pComments)})
        pEdit->installEventFilter(this);
    int nRow = 0;
    for (auto [pszLabel, pEdit] : {std::pair<const char*, QWidget*>{"Title : ", m_pTitle},
                                   {"Name : ", m_pName},
                                   {"Class : ", m_pClass},
                                   {"Comments : ", m_pComments}}) {
        auto* pLabel = new QLabel(QString::fromLatin1(pszLabel), this);
        pLabel->setBuddy(pEdit);
        // Labels are aligned to the top so that "Comments : " sits level with the first line of
        // the taller text box.
        pGrid->addWidget(pLabel, nRow, 0, Qt::AlignTop | Qt::AlignRight);
        pGrid->addWidget(pEdit, nRow, 1);
        ++nRow;
    }
    pLayout->addLayout(pGrid);
    m_pBlackAndWhite = new QCheckBox(QStringLiteral("Black and White"), this);
    m_pShowGrid = new QCheckBox(QStringLiteral("Show Grid"), this);
    auto* pChecks = new QHBoxLayout;
    pChecks->addWidget(m_pBlackAndWhite);
    pChecks->addWidget(m_pShowGrid);
    pChecks->addStretch();
    pLayout->addLayout(pChecks);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter in the comments makes a new line; elsewhere it is OK.
    pButtons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CBeforePrintDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CBeforePrintDlg::reject);
    pLayout->addWidget(pButtons);
    resize(560, 420);
}

bool CBeforePrintDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::FocusIn) {
        // Coming back to the window leaves the field being edited as it was.
        const bool bBack = static_cast<QFocusEvent*>(pEvent)->reason() == Qt::ActiveWindowFocusReason &&
                           pWatched == m_pLastFocused;
        // Recorded on every focus, returns to the window included, so that the next return is
        // compared with the field that held the focus last.
        m_pLastFocused = pWatched;
        // After the event: a click that gave the focus places the caret first.
        if (!bBack) QMetaObject::invokeMethod(pWatched, "selectAll", Qt::QueuedConnection);
    }
    // The event is passed on and never consumed, so the field still takes the focus as usual.
    return QDialog::eventFilter(pWatched, pEvent);
}

// With true the controls are read into the members, and the options are stored as 1 or 0. With
// false the members fill the controls, and any non-zero option checks its box.
void CBeforePrintDlg::UpdateData(bool bSaveAndValidate) {
    if (bSaveAndValidate) {
        m_strTitle = m_pTitle->text();
        m_strName = m_pName->text();
        m_strClass = m_pClass->text();
        m_strComments = m_pComments->toPlainText();
        m_bBlackAndWhite = m_pBlackAndWhite->isChecked() ? 1 : 0;
        m_bShowGrid = m_pShowGrid->isChecked() ? 1 : 0;
        return;
    }
    m_pTitle->setText(m_strTitle);
    m_pName->setText(m_strName);
    m_pClass->setText(m_strClass);
    m_pComments->setPlainText(m_strComments);
    m_pBlackAndWhite->setChecked(m_bBlackAndWhite != 0);
    m_pShowGrid->setChecked(m_bShowGrid != 0);
}

void CBeforePrintDlg::SetHeader(const CPrintHeader& header) {
    m_strClass = header.astrPrintInfo[PRINT_CLASS];
    m_strName = header.astrPrintInfo[PRINT_NAME];
    m_strComments = header.astrPrintInfo[PRINT_COMMENTS];
    m_strTitle = header.astrPrintInfo[PRINT_TITLE];
    m_bShowGrid = header.bShowGrid;
    m_bBlackAndWhite = header.bBlackWhite;
    // This must come after the fields are set; otherwise the controls would show the previous
    // values.
    UpdateData(false);
}

// Reads the member fields, not the controls. Before accept has run, it returns what SetHeader
// gave, not what was typed.
CPrintHeader CBeforePrintDlg::Header() const {
    CPrintHeader header;
    header.astrPrintInfo[PRINT_CLASS] = m_strClass;
    header.astrPrintInfo[PRINT_NAME] = m_strName;
    header.astrPrintInfo[PRINT_COMMENTS] = m_strComments;
    header.astrPrintInfo[PRINT_TITLE] = m_strTitle;
    header.bShowGrid = m_bShowGrid;
    header.bBlackWhite = m_bBlackAndWhite;
    return header;
}

// The controls are read before the dialog closes. Cancel goes through reject, which leaves the
// fields as they were.
void CBeforePrintDlg::accept() {
    UpdateData(true);
    QDialog::accept();
}

bool RunBeforePrintDlg(QWidget* pParent, CPrintHeader& header) {
    CBeforePrintDlg dlg(pParent);
    dlg.SetHeader(header);
    // On Cancel, or when the window is closed, the caller's header stays as it was.
    if (dlg.exec() != QDialog::Accepted) return false;
    header = dlg.Header();
    return true;
}
