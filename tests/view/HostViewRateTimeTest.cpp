// Duration/Sampling Rate on the wired link: the view's own hook opens the real
// "Sampling and Time Selection" page, driven here with key and mouse events.
#include "view/HostView.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/ui/ChnSelProp.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "DialogEvents.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

void Key(QWidget* pWidget, int nKey, int nTimes = 1) {
    DialogEvents::Key(pWidget, nKey, nTimes);
}

void Click(QWidget* pWidget) {
    DialogEvents::ClickCentre(pWidget);
}

struct CRateTimeFixture : ::testing::Test {
    CRateTimeFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(m_install.Path());
        view.m_fnConfirm = [](int) { return true; };
        view.m_bDataSaved = 1;
        view.m_abChannelOn[0] = 1;
        view.m_nChannelCombo = 0;
        // 100 samples/s for 10 seconds.
        view.m_fSampleRate = 100.0f;
        view.m_nRateCode = 100;
        view.m_nDeviceRateCode = 3;
        view.m_nDuration = 10;
        view.m_nTimeIndex = 4;
        view.m_nTotalSamples = 1000;
    }
    ~CRateTimeFixture() override { SetInstallDir(m_strOldInstall); }

    /// Runs Duration/Sampling Rate; fnUser works the page while it is open
    /// and is given it (nullptr when no page opened). The page is closed
    /// afterwards whatever happened, so that a failed step cannot hang the test.
    void RunCommand(const std::function<void(CChnSelProp*)>& fnUser) {
        bool bRan = false;
        QTimer::singleShot(0, &view, [&] {
            bRan = true;
            auto* pDlg = qobject_cast<CChnSelProp*>(QApplication::activeModalWidget());
            fnUser(pDlg);
            if (QWidget* pOpen = QApplication::activeModalWidget()) {
                if (auto* pModal = qobject_cast<QDialog*>(pOpen)) pModal->reject();
            }
        });
        view.OnCommand(ID_DURATION_SAMPLING_RATE);
        EXPECT_TRUE(bRan);
    }
    /// "15 Mins" at the rate chosen on the page takes 14,400,000 samples: OK
    /// is refused with that count and the page stays open; "10 Mins" is then
    /// taken and the page closes.
    void RefuseFifteenThenTakeTenMinutes(CChnSelProp* pDlg) {
        Key(pDlg->TimeCombo(), Qt::Key_Down, 8);
        EXPECT_EQ(pDlg->TimeCombo()->currentText(), "15 Mins");
        Click(pDlg->OkButton());
        ASSERT_EQ(notifier.Texts().size(), 1u);
        EXPECT_EQ(notifier.Texts()[0], Msg::TooManySamples.arg("14,400,000", "12,000,000"));
        EXPECT_TRUE(pDlg->isVisible());
        Key(pDlg->TimeCombo(), Qt::Key_Up);
        EXPECT_EQ(pDlg->TimeCombo()->currentText(), "10 Mins");
        Click(pDlg->OkButton());
        EXPECT_FALSE(pDlg->isVisible());
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CHostView view{nullptr};
};

} // namespace

TEST_F(CRateTimeFixture, TheViewsOwnHookOpensThePagePresetWithTheSettings) {
    ASSERT_TRUE(view.m_fnRateTimeDialog);
    RunCommand([](CChnSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        EXPECT_EQ(pDlg->windowTitle(), "Sampling and Time Selection");
        EXPECT_EQ(pDlg->RateCombo()->count(), 13);
        EXPECT_EQ(pDlg->RateCombo()->currentText(), "100 Samples/s");
        EXPECT_EQ(pDlg->TimeCombo()->count(), 21);
        EXPECT_EQ(pDlg->TimeCombo()->currentText(), "10 Secs");
        EXPECT_EQ(pDlg->TimeLabel()->text(), "10 Secs");
        EXPECT_FALSE(pDlg->VerySlowCheck()->isChecked());
        EXPECT_TRUE(pDlg->ManualStopRadio()->isChecked());
        // Choices made and then cancelled change nothing.
        Key(pDlg->RateCombo(), Qt::Key_End);
        EXPECT_EQ(pDlg->RateCombo()->currentText(), "32000 Samples/s");
    });
    EXPECT_FLOAT_EQ(view.m_fSampleRate, 100.0f);
    EXPECT_EQ(view.m_nDuration, 10);
    EXPECT_EQ(view.m_nTotalSamples.load(), 1000);
}

TEST_F(CRateTimeFixture, OkSetsTheTotalAndTheBlockLengths) {
    struct Case {
        const char* pszName;
        bool bMedian;
        bool bVerySlow;
        int nRateKeys; // Key_Down presses on the rate list (negative: Key_Up)
        int nTimeKeys; // Key_Down presses on the time list
        bool bStopAfter;
        int nRateCode;
        int nDuration;
        int nTimeIndex;
        int nTotal;
        int nPerTick;
        int nMedianBlock;
    };
    const Case kCases[] = {
        // 500 samples/s for 30 s: 15,000 samples, 100 per step, median block 10.
        {"500 for 30 s", true, false, 1, 1, true, 500, 30, 5, 15000, 100, 10},
        // 50 samples/s with the median on becomes 1000 samples/s on one channel.
        {"median raises 50", true, false, -1, 2, false, 1000, 60, 6, 60000, 200, 20},
        // 4000 samples/s for 5 minutes.
        {"4000 for 5 min", false, false, 3, 6, false, 4000, 300, 10, 1200000, 800, 0},
        // Very slow: 1 per 10 minutes, least time "20 Mins" gives two samples.
        {"1 per 10 min", false, true, 1, 0, true, 60002, 1200, 13, 2, 1, 0},
    };
    for (const Case& k : kCases) {
        view.m_abMedian = {BYTE(k.bMedian ? 1 : 0), 0, 0, 0};
        view.m_nMedianBlock = 0;
        view.m_fSampleRate = 100.0f;
        view.m_nRateCode = 100;
        view.m_nDeviceRateCode = 3;
        view.m_nTimeIndex = 4;
        view.m_nDuration = 10;
        view.m_bAutoStop = 0;
        RunCommand([&](CChnSelProp* pDlg) {
            ASSERT_NE(pDlg, nullptr);
            if (k.bVerySlow) Key(pDlg->VerySlowCheck(), Qt::Key_Space);
            Key(pDlg->TimeCombo(), Qt::Key_Down, k.nTimeKeys);
            if (k.nRateKeys < 0)
                Key(pDlg->RateCombo(), Qt::Key_Up, -k.nRateKeys);
            else
                Key(pDlg->RateCombo(), Qt::Key_Down, k.nRateKeys);
            if (k.bStopAfter) Key(pDlg->StopAfterRadio(), Qt::Key_Space);
            Click(pDlg->OkButton());
        });
        EXPECT_EQ(view.m_nRateCode, k.nRateCode) << k.pszName;
        EXPECT_EQ(view.m_nDuration, k.nDuration) << k.pszName;
        EXPECT_EQ(view.m_nTimeIndex, k.nTimeIndex) << k.pszName;
        EXPECT_EQ(view.m_nTotalSamples.load(), k.nTotal) << k.pszName;
        EXPECT_EQ(view.m_nSamplesPerTick.load(), k.nPerTick) << k.pszName;
        EXPECT_EQ(view.m_nMedianBlock, k.nMedianBlock) << k.pszName;
        EXPECT_EQ(view.m_bAutoStop, k.bStopAfter ? 1 : 0) << k.pszName;
    }
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CRateTimeFixture, ThePageRefusesMoreThanTheStoreHoldsAndStaysOpen) {
    RunCommand([this](CChnSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        // 16000 samples/s for 15 minutes: 14,400,000 samples.
        Key(pDlg->RateCombo(), Qt::Key_Down, 6);
        EXPECT_EQ(pDlg->RateCombo()->currentText(), "16000 Samples/s");
        // "10 Mins" fits: 9,600,000.
        RefuseFifteenThenTakeTenMinutes(pDlg);
    });
    EXPECT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(view.m_nRateCode, 16000);
    EXPECT_EQ(view.m_nDuration, 600);
    EXPECT_EQ(view.m_nTotalSamples.load(), 9600000);
    EXPECT_EQ(view.m_nSamplesPerTick.load(), 3200);
}

TEST_F(CRateTimeFixture, TheStoreIsCheckedAtTheRateTheCaptureRunsAt) {
    // One analogue channel runs at 16000 samples/s at most: "32000 Samples/s"
    // for "10 Mins" takes 9,600,000 samples, which the store holds.
    RunCommand([this](CChnSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        Key(pDlg->RateCombo(), Qt::Key_End);
        EXPECT_EQ(pDlg->RateCombo()->currentText(), "32000 Samples/s");
        // "15 Mins" would take 14,400,000 at that rate: refused with that count.
        RefuseFifteenThenTakeTenMinutes(pDlg);
    });
    EXPECT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(view.m_nRateCode, 16000);
    EXPECT_FLOAT_EQ(view.m_fSampleRate, 16000.0f);
    EXPECT_EQ(view.m_nDuration, 600);
    EXPECT_EQ(view.m_nTotalSamples.load(), 9600000);
    EXPECT_EQ(view.m_nSamplesPerTick.load(), 3200);
}
