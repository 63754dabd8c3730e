/*
 * The dialogs of the less common file commands. These are Open Special, which takes a file and a
 * channel for each of OPEN_SPECIAL_GRAPHS graphs, its channel chooser, the save dialog for Pocket
 * Excel files, the entry of a server address and the progress of a transfer. COpenSpecial leaves
 * the decisions to its m_state member. The dialog only asks for a file and a channel through two
 * callbacks, then copies the state's texts and enable flags into its controls after each step.
 * Each Ask or Run helper returns an empty string or nullopt on Cancel.
 */
#include "files/ui/FileToolDialogs.h"

#include "platform/TcpLink.h"
#include "resources/StringTable.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

COpenSpecial::COpenSpecial(QWidget* pParent, const CSensorCatalogue* pCatalogue, int nCapacity,
                           const QString& strFolder)
    : QDialog(pParent), m_state(pCatalogue, nCapacity) {
    setWindowTitle(QStringLiteral("Open Special"));
    // The file question is a member callback holding its own copy of the starting folder, and only
    // .tka files are offered; OnBrowseGraph treats an empty callback as a cancelled choice.
    m_fnAskFile = [this, strFolder] {
        return QFileDialog::getOpenFileName(this, QString(), strFolder, QStringLiteral("TKA File (*.tka)"));
    };
    // The state calls this with the four channel names when it needs a channel; -1 stands for a
    // cancelled choice.
    m_state.m_fnChooseChannel = [this](const std::array<QString, CHANNEL_COUNT>& astrNames) {
        COpenSpecSelCh dlg(this, astrNames);
        return dlg.exec() == QDialog::Accepted ? dlg.Choice() : -1;
    };
    auto* pLayout = new QVBoxLayout(this);
    for (int g = 0; g < OPEN_SPECIAL_GRAPHS; ++g) {
        auto* pBox = new QGroupBox(QStringLiteral("Graph %1 : Load From").arg(g + 1), this);
        auto* pGrid = new QGridLayout(pBox);
        m_apBrowse[g] = new QPushButton(QStringLiteral("Browse"), pBox);
        m_apPath[g] = new QLineEdit(pBox);
        m_apChannel[g] = new QLineEdit(pBox);
        // Path and channel are read-only, so they change only through Browse and ShowState.
        m_apPath[g]->setReadOnly(true);
        m_apChannel[g]->setReadOnly(true);
        m_apPath[g]->setMinimumWidth(420);
        pGrid->addWidget(m_apBrowse[g], 0, 0);
        pGrid->addWidget(m_apPath[g], 0, 1);
        pGrid->addWidget(m_apChannel[g], 1, 1);
        // g is captured by value, so each button browses its own graph.
        connect(m_apBrowse[g], &QPushButton::clicked, this, [this, g] { OnBrowseGraph(g); });
        pLayout->addWidget(pBox);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
    // Fills the controls once before the dialog is shown, so they start from the state.
    ShowState();
}

void COpenSpecial::OnBrowseGraph(int g) {
    const QString strPath = m_fnAskFile ? m_fnAskFile() : QString();
    // An empty path, from Cancel or a missing callback, leaves the state alone; the controls are
    // refreshed either way.
    if (!strPath.isEmpty()) m_state.BrowseGraph(g, strPath);
    ShowState();
}

void COpenSpecial::reject() {
    // Escape, the close button and Cancel all arrive here, so the state gets its Cancel before the
    // dialog closes on every path except OK.
    m_state.Cancel();
    QDialog::reject();
}

void COpenSpecial::ShowState() {
    for (int g = 0; g < OPEN_SPECIAL_GRAPHS; ++g) {
        m_apBrowse[g]->setEnabled(m_state.m_abBrowseEnabled[g]);
        m_apPath[g]->setText(m_state.m_strPathText[g]);
        m_apChannel[g]->setText(m_state.m_strChannelText[g]);
    }
}

COpenSpecSelCh::COpenSpecSelCh(QWidget* pParent, const std::array<QString, CHANNEL_COUNT>& astrName)
    : QDialog(pParent), m_pGroup(new QButtonGroup(this)) {
    setWindowTitle(QStringLiteral("Open Special"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pBox = new QGroupBox(QStringLiteral("Please select a channel"), this);
    auto* pBoxLayout = new QVBoxLayout(pBox);
    int nFirst = -1;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_apRadio[ch] = new QRadioButton(astrName[ch], pBox);
        // A channel whose name equals FileMsg::NoSensor has no sensor and cannot be picked. Its
        // button still joins the group, with the channel index as its id.
        const bool bSensor = astrName[ch] != FileMsg::NoSensor;
        m_apRadio[ch]->setEnabled(bSensor);
        if (bSensor && nFirst < 0) nFirst = ch;
        m_pGroup->addButton(m_apRadio[ch], ch);
        pBoxLayout->addWidget(m_apRadio[ch]);
    }
    // The first channel with a sensor (channel 4 when the others have none).
    m_apRadio[nFirst < 0 ? CHANNEL_COUNT - 1 : nFirst]->setChecked(true);
    pLayout->addWidget(pBox);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

int COpenSpecSelCh::Choice() const {
    // The group is exclusive and one button is checked from the start, so the result is a channel
    // index from 0 to CHANNEL_COUNT - 1.
    return m_pGroup->checkedId();
}

std::optional<COpenSpecialChoice> RunOpenSpecialDialog(QWidget* pParent, const CSensorCatalogue* pCatalogue,
                                                       int nCapacity, const QString& strFolder) {
    COpenSpecial dlg(pParent, pCatalogue, nCapacity, strFolder);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Choice();
}

QString AskPocketExcelFileName(QWidget* pParent, const QString& strProposed) {
    QFileDialog dlg(pParent, QString(), strProposed, QStringLiteral("Pocket Excel Files (*.pxl)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .pxl appended.
    dlg.setDefaultSuffix(QStringLiteral("pxl"));
    // The dialog asks before an existing file is replaced.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

CServerAddDlg::CServerAddDlg(QWidget* pParent, const QString& strAddress) : QDialog(pParent) {
    setWindowTitle(FileMsg::ServerAddressCaption);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(FileMsg::ServerAddressPrompt, this));
    m_pEdit = new QLineEdit(strAddress, this);
    // Typing stops at MAX_SERVER_ADDRESS_CHARS characters. Address returns the text as typed, with
    // no trimming or checking.
    m_pEdit->setMaxLength(MAX_SERVER_ADDRESS_CHARS);
    pLayout->addWidget(m_pEdit);
    auto* pWarning = new QLabel(FileMsg::ServerAddressPlainText, this);
    pWarning->setWordWrap(true);
    pLayout->addWidget(pWarning);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

QString CServerAddDlg::Address() const {
    return m_pEdit->text();
}

std::optional<QString> AskServerAddress(QWidget* pParent, const QString& strAddress) {
    CServerAddDlg dlg(pParent, strAddress);
    // nullopt tells Cancel apart from an empty address confirmed with OK.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Address();
}

CTransferProgressDlg::CTransferProgressDlg(QWidget* pParent, const QString& strAddress) : QDialog(pParent) {
    setWindowTitle(QStringLiteral("Send Graph via WLAN"));
    // Window modal: only the parent window is blocked while the transfer runs.
    setWindowModality(Qt::WindowModal);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(FileMsg::TransferProgress.arg(strAddress), this));
    m_pBar = new QProgressBar(this);
    // The bar counts in thousandths, so byte counts of any size map onto its int range.
    m_pBar->setRange(0, 1000);
    m_pBar->setValue(0);
    m_pBar->setMinimumWidth(360);
    pLayout->addWidget(m_pBar);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    pLayout->addWidget(m_pCancel, 0, Qt::AlignRight);
}

void CTransferProgressDlg::SetProgress(long long nSent, long long nTotal) {
    // The product is formed in long long before the division: 250 of 1000 bytes gives 250, and a
    // total of 0 shows the bar full.
    m_pBar->setValue(nTotal > 0 ? static_cast<int>(1000 * nSent / nTotal) : 1000);
}

void CTransferProgressDlg::reject() {
    // Both the Cancel button and Escape come here. The callback, when one is set, runs before the
    // dialog closes.
    if (m_fnCancel) m_fnCancel();
    QDialog::reject();
}
