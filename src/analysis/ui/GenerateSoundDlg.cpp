/*
 * Two modal dialogs that display and edit copies of the sound generator's models.
 * CGenerateSoundDlg holds a CGenerateSoundModel: each control calls a model method, then ShowState
 * rewrites every control from the model under the m_bUpdating guard. Choosing a mode for which
 * SelectMode returns true opens CGenerateSoundHGDlg on a copy of the harmonics model; its levels
 * and presets change only that copy, and HarmonicsClosed folds the result back and can finish the
 * outer dialog. Run returns the outer model to the caller only on "Done".
 */
#include "analysis/ui/GenerateSoundDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Sound;

namespace {
const QString kCaption = QStringLiteral("Sound Generation");
// Step sizes in button order; each button's label and its step come from the same entry.
constexpr std::array<int, 4> kUserSteps{10, -10, 100, -100};
constexpr std::array<int, 4> kLevelSteps{10, -10, 1, -1};
const char* const kRowNames[HARMONIC_COUNT] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};

/// The "Mode Select" group with the generator's modes, added to pLayout.
QComboBox* AddModeSelect(QDialog* pDialog, QVBoxLayout* pLayout) {
    auto* pModeGroup = new QGroupBox(QStringLiteral("Mode Select"), pDialog);
    auto* pModeLayout = new QVBoxLayout(pModeGroup);
    auto* pMode = new QComboBox(pModeGroup);
    pMode->setObjectName(QStringLiteral("combo1075"));
    // Both dialogs fill their mode list from ModeTexts, so a combo index means the same mode in
    // both.
    pMode->addItems(ModeTexts());
    pModeLayout->addWidget(pMode);
    pLayout->addWidget(pModeGroup);
    return pMode;
}
} // namespace

// --- Harmonics ----------------------------------------------------------------------

CGenerateSoundHGDlg::CGenerateSoundHGDlg(const CGenerateSoundHGModel& model, QWidget* pParent)
    : QDialog(pParent), m_model(model) {
    setObjectName(QStringLiteral("CGenerateSoundHGDlg"));
    setWindowTitle(kCaption);
    setModal(true);
    auto* pLayout = new QVBoxLayout(this);

    m_pMode = AddModeSelect(this, pLayout);
    m_pMode->setCurrentIndex(SOUND_MODE_HARMONICS);
    // With the mode locked the combo is shown but disabled, so the user cannot trigger the
    // activated handler below.
    m_pMode->setEnabled(!m_model.m_bModeLocked);

    auto* pLevels = new QGroupBox(QStringLiteral("440Hz Harmonics Setting"), this);
    auto* pGrid = new QGridLayout(pLevels);
    for (int r = 0; r < HARMONIC_COUNT; ++r) {
        pGrid->addWidget(new QLabel(QString::fromLatin1(kRowNames[r]), pLevels), r, 0);
        // Row r is 440 Hz times r + 1; e.g. row 5 reads 2640 Hz.
        pGrid->addWidget(new QLabel(QStringLiteral("%1 Hz").arg(440 * (r + 1)), pLevels), r, 1);
        m_apLevel[static_cast<std::size_t>(r)] = new QLabel(pLevels);
        m_apLevel[static_cast<std::size_t>(r)]->setObjectName(QStringLiteral("static%1").arg(1334 + r));
        m_apLevel[static_cast<std::size_t>(r)]->setMinimumWidth(30);
        m_apLevel[static_cast<std::size_t>(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pGrid->addWidget(m_apLevel[static_cast<std::size_t>(r)], r, 2);
        pGrid->addWidget(new QLabel(QStringLiteral("%"), pLevels), r, 3);
        for (int b = 0; b < 4; ++b) {
            const int nStep = kLevelSteps[static_cast<std::size_t>(b)];
            auto* p = new QPushButton(nStep > 0 ? QStringLiteral("+%1").arg(nStep) : QString::number(nStep),
                                      pLevels);
            // Names follow row and button: row 2, button 3 (the -1 step) becomes button1512, and
            // the array slot r*4+b is the one StepButton reads.
            p->setObjectName(QStringLiteral("button%1").arg(1501 + 4 * r + b));
            m_apStep[static_cast<std::size_t>(r * 4 + b)] = p;
            pGrid->addWidget(p, r, 4 + b);
            connect(p, &QPushButton::clicked, this, [this, r, nStep] {
                // The label row is redrawn from the model rather than adjusted here, so what the
                // model keeps after the step is what shows.
                m_model.Step(r, nStep);
                ShowLevels();
            });
        }
    }
    pLayout->addWidget(pLevels);

    auto* pPresets = new QHBoxLayout;
    const char* const kPresets[3] = {"Sound A", "Sound B", "Sound C"};
    for (int i = 0; i < 3; ++i) {
        auto* p = new QPushButton(QString::fromLatin1(kPresets[i]), this);
        p->setObjectName(QStringLiteral("button%1").arg(1078 + i));
        m_apPreset[static_cast<std::size_t>(i)] = p;
        pPresets->addWidget(p);
        connect(p, &QPushButton::clicked, this, [this, i] {
            m_model.Preset(i);
            ShowLevels();
        });
    }
    pLayout->addLayout(pPresets);

    auto* pButtons = new QHBoxLayout;
    m_pOn = new QPushButton(QStringLiteral("On"), this);
    m_pOff = new QPushButton(QStringLiteral("Off"), this);
    m_pOn->setDefault(true);
    pButtons->addWidget(m_pOn);
    pButtons->addWidget(m_pOff);
    pLayout->addLayout(pButtons);
    connect(m_pOn, &QPushButton::clicked, this, [this] {
        // On accepts and Off rejects; both record the switch in the copy, which the caller reads
        // through Model() whatever exec returned.
        m_model.m_bOn = 1;
        accept();
    });
    connect(m_pOff, &QPushButton::clicked, this, [this] {
        m_model.m_bOn = 0;
        reject();
    });
    connect(m_pMode, &QComboBox::activated, this, [this](int n) {
        // activated comes only from user choices, so setting the index above never reaches this;
        // when SelectMode returns true the dialog closes as rejected.
        if (m_model.SelectMode(n)) reject();
    });
    ShowLevels();
}

void CGenerateSoundHGDlg::ShowLevels() {
    for (int r = 0; r < HARMONIC_COUNT; ++r)
        m_apLevel[static_cast<std::size_t>(r)]->setText(
            QString::number(m_model.m_anLevel[static_cast<std::size_t>(r)]));
}

// --- Generator ------------------------------------------------------------------------

CGenerateSoundDlg::CGenerateSoundDlg(const CGenerateSoundModel& model, QWidget* pParent)
    : QDialog(pParent), m_model(model) {
    setObjectName(QStringLiteral("CGenerateSoundDlg"));
    setWindowTitle(kCaption);
    setModal(true);
    auto* pLayout = new QVBoxLayout(this);

    m_pMode = AddModeSelect(this, pLayout);

    auto* pFreqGroup = new QGroupBox(QStringLiteral("Frequency Select"), this);
    auto* pFreqLayout = new QVBoxLayout(pFreqGroup);
    m_pFrequency = new QComboBox(pFreqGroup);
    m_pFrequency->setObjectName(QStringLiteral("combo1074"));
    m_pFrequency->addItems(FrequencyTexts());
    pFreqLayout->addWidget(m_pFrequency);
    auto* pUserGroup = new QGroupBox(QStringLiteral("Please Input Value"), pFreqGroup);
    auto* pUserLayout = new QGridLayout(pUserGroup);
    m_pUser = new QLineEdit(pUserGroup);
    m_pUser->setObjectName(QStringLiteral("edit1254"));
    m_pUser->setReadOnly(true);
    pUserLayout->addWidget(m_pUser, 0, 0, 1, 4);
    for (int i = 0; i < 4; ++i) {
        const int nStep = kUserSteps[static_cast<std::size_t>(i)];
        auto* p = new QPushButton(nStep > 0 ? QStringLiteral("+%1").arg(nStep) : QString::number(nStep),
                                  pUserGroup);
        p->setObjectName(QStringLiteral("button%1").arg(1078 + i));
        m_apUser[static_cast<std::size_t>(i)] = p;
        pUserLayout->addWidget(p, 1, i);
        connect(p, &QPushButton::clicked, this, [this, nStep] {
            m_model.StepUserFrequency(nStep);
            ShowState();
        });
    }
    pFreqLayout->addWidget(pUserGroup);
    pLayout->addWidget(pFreqGroup);

    m_pGenerator = new QPushButton(QStringLiteral("Generator ON"), this);
    m_pGenerator->setObjectName(QStringLiteral("check1241"));
    m_pGenerator->setCheckable(true);
    m_pGenerator->setIconSize(QSize(32, 32));
    pLayout->addWidget(m_pGenerator);

    auto* pButtons = new QHBoxLayout;
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pDone->setDefault(true);
    pButtons->addWidget(m_pDone);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);

    // Start is asked before any signal is connected; its answer waits in m_bStartHarmonics until
    // the dialog runs its event loop.
    m_bStartHarmonics = m_model.Start();
    connect(m_pFrequency, &QComboBox::currentIndexChanged, this, [this](int n) {
        // ShowState sets this combo itself, which emits currentIndexChanged; the guard keeps that
        // echo from calling the model and re-entering ShowState.
        if (m_bUpdating) return;
        m_model.SelectFrequency(n);
        ShowState();
    });
    // Connected to activated rather than currentIndexChanged, so only a user choice reaches
    // OnModeChosen, never ShowState setting the index.
    connect(m_pMode, &QComboBox::activated, this, [this](int n) { OnModeChosen(n); });
    connect(m_pGenerator, &QPushButton::toggled, this, [this](bool b) {
        if (m_bUpdating) return;
        // Same guard as the frequency list: setChecked in ShowState emits toggled.
        m_model.m_bGeneratorOn = b ? 1 : 0;
        ShowState();
    });
    connect(m_pDone, &QPushButton::clicked, this, [this] {
        m_model.Done();
        accept();
    });
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowState();
}

void CGenerateSoundDlg::ShowState() {
    m_bUpdating = true;
    m_pMode->setCurrentIndex(m_model.m_nModeIndex);
    m_pFrequency->setCurrentIndex(m_model.m_nFrequencyIndex);
    m_pFrequency->setEnabled(m_model.FrequencyListEnabled());
    m_pUser->setText(QString::number(m_model.m_nUserFrequency));
    const bool bUser = m_model.UserControlsEnabled();
    m_pUser->setEnabled(bUser);
    for (QPushButton* p : m_apUser)
        p->setEnabled(bUser);
    m_pGenerator->setChecked(m_model.m_bGeneratorOn != 0);
    m_pGenerator->setIcon(QIcon(m_model.m_bGeneratorOn ? QStringLiteral(":/icons/speaker_on.svg")
                                                       : QStringLiteral(":/icons/speaker_off.svg")));
    m_bUpdating = false;
}

void CGenerateSoundDlg::OnModeChosen(int nMode) {
    const bool bHarmonics = m_model.SelectMode(nMode);
    // The state is redrawn before the harmonics dialog opens, so the outer dialog already shows
    // the new mode behind it.
    ShowState();
    if (bHarmonics) RunHarmonics();
}

void CGenerateSoundDlg::RunHarmonics() {
    CGenerateSoundHGModel hg = m_model.HarmonicsDialog();
    if (m_fnRunHarmonics) {
        m_fnRunHarmonics(hg);
    } else {
        // Without a hook the real dialog runs modally over this one; its exec result is not used,
        // only the model copy it ends with.
        CGenerateSoundHGDlg dlg(hg, this);
        dlg.exec();
        hg = dlg.Model();
    }
    // Whatever the harmonics dialog ended with goes back into the outer model; a true answer
    // finishes the outer dialog as "Done" would.
    const bool bDone = m_model.HarmonicsClosed(hg);
    ShowState();
    if (bDone) {
        m_model.Done();
        accept();
    }
}

void CGenerateSoundDlg::RunStartHarmonics() {
    if (!m_bStartHarmonics) return;
    // The flag is cleared before the call, so a second RunStartHarmonics does nothing.
    m_bStartHarmonics = false;
    RunHarmonics();
}

bool CGenerateSoundDlg::Run(CGenerateSoundModel& model, QWidget* pParent) {
    CGenerateSoundDlg dlg(model, pParent);
    // The harmonics dialog opens over this one as soon as it shows.
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.RunStartHarmonics(); });
    if (dlg.exec() != QDialog::Accepted) return false;
    // Only an accepted run writes the caller's model; a rejected one leaves it as passed in.
    model = dlg.Model();
    return true;
}
