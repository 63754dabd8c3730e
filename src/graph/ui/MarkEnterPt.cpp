/*
 * A modal dialog that asks for one coordinate of a point to mark on a channel. The channel number
 * is shown read-only, radio buttons choose X or Y, and a label gives the allowed range for the
 * chosen axis from MarkPointRangeText. Done parses the text in the C locale and checks it with
 * MarkPointValueInRange. It then accepts with the value passed through MarkPointValueOnRange; a
 * non-number or out-of-range entry shows a message and keeps the dialog open. Run copies the axis
 * and value in and, only on acceptance, back out.
 */
#include "graph/ui/MarkEnterPt.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CMarkEnterPt::CMarkEnterPt(const CMarkPointRange& range, int nAxis, double dValue, QWidget* pParent)
    : QDialog(pParent), m_nAxis(nAxis == 1 ? 1 : 0), m_dValue(dValue), m_range(range) {
    setObjectName(QStringLiteral("CMarkEnterPt"));
    setWindowTitle(QStringLiteral("Mark A Point"));
    setModal(true);
    auto* pLayout = new QVBoxLayout(this);

    auto* pChannelRow = new QHBoxLayout;
    pChannelRow->addWidget(new QLabel(QStringLiteral("Channel"), this));
    m_pChannel = new QLineEdit(QString::number(range.nChannel), this);
    m_pChannel->setReadOnly(true);
    m_pChannel->setMaximumWidth(60);
    // NoFocus keeps the read-only channel field out of the tab order, leaving focus on the value.
    m_pChannel->setFocusPolicy(Qt::NoFocus);
    pChannelRow->addWidget(m_pChannel);
    pChannelRow->addStretch();
    pLayout->addLayout(pChannelRow);

    auto* pAxisGroup = new QGroupBox(QStringLiteral("Select Axis"), this);
    auto* pAxisLayout = new QHBoxLayout(pAxisGroup);
    m_pAxisX = new QRadioButton(QStringLiteral("Axis X"), pAxisGroup);
    m_pAxisY = new QRadioButton(QStringLiteral("Axis Y"), pAxisGroup);
    pAxisLayout->addWidget(m_pAxisX);
    pAxisLayout->addWidget(m_pAxisY);
    pLayout->addWidget(pAxisGroup);

    auto* pValueGroup = new QGroupBox(QStringLiteral("Please Input Value"), this);
    auto* pValueLayout = new QVBoxLayout(pValueGroup);
    m_pValue = new QLineEdit(pValueGroup);
    m_pRange = new QLabel(QStringLiteral("Range :"), pValueGroup);
    m_pRange->setMinimumWidth(340);
    pValueLayout->addWidget(m_pValue);
    pValueLayout->addWidget(m_pRange);
    pLayout->addWidget(pValueGroup);

    auto* pButtons = new QHBoxLayout;
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pDone->setDefault(true);
    pButtons->addWidget(m_pDone);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);

    (m_nAxis == 1 ? m_pAxisY : m_pAxisX)->setChecked(true);
    m_pRange->setText(MarkPointRangeText(m_range, m_nAxis, true));
    // The C locale with 10 significant digits writes, for example, 0.5 as "0.5", which OnDone's
    // C-locale parse reads back.
    m_pValue->setText(QLocale::c().toString(dValue, 'g', 10));
    m_pValue->selectAll();
    m_pValue->setFocus();

    connect(m_pAxisX, &QRadioButton::clicked, this, [this] { OnAxis(0); });
    connect(m_pAxisY, &QRadioButton::clicked, this, [this] { OnAxis(1); });
    connect(m_pDone, &QPushButton::clicked, this, &CMarkEnterPt::OnDone);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CMarkEnterPt::OnAxis(int nAxis) {
    m_nAxis = nAxis;
    // Only the range text changes; the typed value is kept and is checked against the new axis on
    // Done.
    m_pRange->setText(MarkPointRangeText(m_range, m_nAxis, false));
    m_pValue->setFocus();
}

void CMarkEnterPt::OnDone() {
    // The axis is read from the radio buttons again at Done.
    m_nAxis = m_pAxisY->isChecked() ? 1 : 0;
    bool bOk = false;
    // Numbers are typed with a decimal point, whatever the desktop's language.
    const double d = QLocale::c().toDouble(m_pValue->text().trimmed(), &bOk);
    if (!bOk) {
        Notifier().ShowMessage(Msg::EnterNumber, ENotifyIcon::Warning);
    } else if (!MarkPointValueInRange(m_range, m_nAxis, d)) {
        Notifier().ShowMessage(Msg::ValueOutOfRange, ENotifyIcon::Error);
    } else {
        // The stored value is MarkPointValueOnRange's result, not the typed number itself.
        m_dValue = MarkPointValueOnRange(m_range, m_nAxis, d);
        accept();
        return;
    }
    // Both failure paths end here; the text is reselected so the user can type over it.
    m_pValue->setFocus();
    m_pValue->selectAll();
}

bool CMarkEnterPt::Run(QWidget* pParent, const CMarkPointRange& range, double& dValue, int& nAxis) {
    CMarkEnterPt dlg(range, nAxis, dValue, pParent);
    // On Cancel the caller's value and axis are left unchanged.
    if (dlg.exec() != QDialog::Accepted) return false;
    dValue = dlg.m_dValue;
    nAxis = dlg.m_nAxis;
    return true;
}
