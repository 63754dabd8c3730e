/*
 * Offers TOOL_COUNT tools in a modal combo list, loaded from consecutive string resources starting
 * at IDS_TOOL_FIRST. "Run" maps the chosen text back to its position in m_nTool and accepts; Run()
 * returns that position, or -1 when rejected. Both showing and reactivating the window reset the
 * list to its first entry.
 */
#include "analysis/ui/DlgToolsMenu.h"

#include "resources/StringTable.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgToolsMenu::CDlgToolsMenu(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CDlgToolsMenu"));
    setWindowTitle(QStringLiteral("Tools Mode"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Tools Menu"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    m_pList = new QComboBox(pGroup);
    // By position, not sorted: the position is the tool.
    for (int i = 0; i < TOOL_COUNT; ++i)
        m_pList->insertItem(i, LoadString(IDS_TOOL_FIRST + i));
    m_pList->setCurrentIndex(0);
    m_pList->setMinimumWidth(260);
    pGroupLayout->addWidget(m_pList);
    pLayout->addWidget(pGroup);

    auto* pButtons = new QHBoxLayout;
    m_pRun = new QPushButton(QStringLiteral("Run"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pRun->setDefault(true);
    pButtons->addWidget(m_pRun);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pRun, &QPushButton::clicked, this, &CDlgToolsMenu::OnRun);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgToolsMenu::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    // Runs on every show, so a reused dialog does not keep its last choice.
    m_pList->setCurrentIndex(0);
}

bool CDlgToolsMenu::event(QEvent* pEvent) {
    // The base class handles the event first; the reset follows and does not change the returned
    // result.
    const bool bHandled = QDialog::event(pEvent);
    // Coming back to the dialog (from another window) starts again at the first tool.
    if (pEvent->type() == QEvent::WindowActivate) m_pList->setCurrentIndex(0);
    return bHandled;
}

void CDlgToolsMenu::OnRun() {
    // The tool is the first list text equal to the chosen one.
    const QString strChosen = m_pList->currentText();
    // When no resource text matches, m_nTool keeps its previous value, 0 on a new dialog.
    for (int i = 0; i < TOOL_COUNT; ++i) {
        if (LoadString(IDS_TOOL_FIRST + i) == strChosen) {
            m_nTool = i;
            break;
        }
    }
    accept();
}

int CDlgToolsMenu::Run(QWidget* pParent) {
    CDlgToolsMenu dlg(pParent);
    if (dlg.exec() != QDialog::Accepted) return -1;
    return dlg.GetSelectedTool();
}
