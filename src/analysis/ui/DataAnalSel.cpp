/*
 * Builds the modal analysis picker. One combo holds the ANALYSIS_COUNT names in index order, so a
 * combo position is the analysis index itself. The preset selects an entry, "Done" copies the
 * combo's position into m_nIndex and accepts, and Choose wraps construction, exec and read-back
 * for callers.
 */
#include "analysis/ui/DataAnalSel.h"

#include "analysis/AnalysisState.h"
#include "resources/StringTable.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDataAnalSel::CDataAnalSel(int nIndex, QWidget* pParent) : QDialog(pParent), m_nIndex(nIndex) {
    setObjectName(QStringLiteral("CDataAnalSel"));
    setWindowTitle(AnalysisText::DialogCaption);
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    m_pGroup = new QGroupBox(AnalysisText::FunctionSelection, this);
    auto* pGroupLayout = new QVBoxLayout(m_pGroup);
    m_pCombo = new QComboBox(m_pGroup);
    m_pCombo->setObjectName(QStringLiteral("combo1028"));
    // Inserted by position, in the order of the analysis index.
    m_pCombo->clear();
    for (int i = 0; i < ANALYSIS_COUNT; ++i)
        m_pCombo->insertItem(i, AnalysisName(i));
    // A preset outside 0..ANALYSIS_COUNT-1 leaves no entry selected; e.g. -1 or ANALYSIS_COUNT
    // gives current index -1, which "Done" then stores as is.
    m_pCombo->setCurrentIndex(nIndex >= 0 && nIndex < ANALYSIS_COUNT ? nIndex : -1);
    pGroupLayout->addWidget(m_pCombo);
    pLayout->addWidget(m_pGroup);

    auto* pButtons = new QHBoxLayout;
    auto* pDone = new QPushButton(AnalysisText::Done, this);
    auto* pCancel = new QPushButton(AnalysisText::Cancel, this);
    pDone->setDefault(true);
    pButtons->addWidget(pDone);
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);

    connect(pDone, &QPushButton::clicked, this, &CDataAnalSel::OnOK);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDataAnalSel::OnOK() {
    m_nIndex = m_pCombo->currentIndex();
    accept();
}

bool CDataAnalSel::Choose(int& nIndex, QWidget* pParent) {
    CDataAnalSel dlg(nIndex, pParent);
    // Rejecting, by "Cancel" or by closing the window, returns before nIndex is written.
    if (dlg.exec() != QDialog::Accepted) return false;
    nIndex = dlg.Index();
    return true;
}
