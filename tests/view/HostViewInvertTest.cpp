// Tools -> Invert Data through the view's own wiring: the Tools list, the
// invert dialog, the flags the conversion reads and the redraw.
#include "view/HostView.h"

#include "DialogEvents.h"
#include "GuiSupport.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InvertData.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Turns on channels 0 and 2 only, channel 0 ranging -2 to 8 V and channel 2 ranging 0 to 5;
// channels 1 and 3 stay off, so the tests expect their invert boxes to be disabled.
struct CInvertFixture : ::testing::Test, CEmptyInstallView {
    CInvertFixture() : CEmptyInstallView(4096) {
        CHostView& v = *m_pView;
        v.m_abChannelOn[0] = 1;
        v.m_abChannelOn[2] = 1;
        v.m_nChannelCombo = 0;
        v.m_aChannelUnit[0].fMin = -2.0f;
        v.m_aChannelUnit[0].fMax = 8.0f;
        v.m_aChannelUnit[0].strUnit = "V";
        v.m_aChannelUnit[2].fMin = 0.0f;
        v.m_aChannelUnit[2].fMax = 5.0f;
        v.m_bDataSaved = 1;
        v.resize(1200, 700);
    }
    // Drops the view in the body, so it is gone before the bases' own teardown runs.
    ~CInvertFixture() override { m_pView.reset(); }
    /// Tools, "Invert Data" picked in the list, the given boxes clicked, then Done or Cancel.
    void InvertThroughTools(const std::array<bool, CHANNEL_COUNT>& abClick, bool bDone) {
        // OnCommand blocks inside each modal dialog's event loop, so this timer answers whichever
        // dialog is on top every 5 ms.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (auto* pTools = qobject_cast<CDlgToolsMenu*>(pModal)) {
                // Five Down presses from the top select the entry the first test expects to read
                // "Invert Data".
                DialogEvents::Key(pTools->List(), Qt::Key_Down, 5);
                m_strPicked = pTools->List()->currentText();
                DialogEvents::Click(pTools->RunButton());
            } else if (auto* pInvert = qobject_cast<CInvertData*>(pModal)) {
                for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                    // The enabled state is read before any click, so it reflects which channels
                    // are on.
                    m_abEnabled[ch] = pInvert->Box(ch)->isEnabled();
                    if (abClick[ch]) DialogEvents::Click(pInvert->Box(ch));
                }
                ++m_nInvertDialogs;
                DialogEvents::Click(bDone ? pInvert->DoneButton() : pInvert->CancelButton());
            }
        });
        // Started before OnCommand because that call does not return until the dialogs close;
        // stopped afterwards so no stray tick touches later dialogs.
        answer.start(5);
        ASSERT_TRUE(m_pView->OnCommand(ID_TOOLS_SETTINGS));
        answer.stop();
    }
    // Copies the view's inverted flags into an int array that EXPECT_EQ can compare.
    std::array<int, CHANNEL_COUNT> Flags() const {
        std::array<int, CHANNEL_COUNT> an{};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            an[ch] = m_pView->m_abChannelInverted[ch];
        return an;
    }

    QString m_strPicked;
    int m_nInvertDialogs = 0;
    std::array<bool, CHANNEL_COUNT> m_abEnabled{};
};
} // namespace

TEST_F(CInvertFixture, DoneStoresTheFlagsAndTurnsTheAxisAndDialOverAtOnce) {
    InvertThroughTools({true, false, true, false}, true);
    EXPECT_EQ(m_strPicked, "Invert Data");
    EXPECT_EQ(m_nInvertDialogs, 1);
    EXPECT_EQ(m_abEnabled, (std::array<bool, CHANNEL_COUNT>{true, false, true, false}));
    EXPECT_EQ(Flags(), (std::array<int, CHANNEL_COUNT>{1, 0, 1, 0}));
    // The selected channel's axis and its dial now run from -8 to 2, so the
    // turned-over trace stays on screen.
    CHostView& v = *m_pView;
    // An inverted range is negated and swapped: channel 0's -2..8 becomes -8..2, and channel 2's
    // 0..5 becomes -5..0.
    EXPECT_DOUBLE_EQ(v.m_adYMin[0], -8.0);
    EXPECT_DOUBLE_EQ(v.m_adYMax[0], 2.0);
    EXPECT_DOUBLE_EQ(v.m_aMeter[0].m_dMin, -8.0);
    EXPECT_DOUBLE_EQ(v.m_aMeter[0].m_dMax, 2.0);
    EXPECT_DOUBLE_EQ(v.m_aMeter[2].m_dMin, -5.0);
    EXPECT_DOUBLE_EQ(v.m_aMeter[2].m_dMax, 0.0);
    EXPECT_TRUE(notifier.Texts().empty());

    // Run again and untick channel 1: it shows its own range again.
    InvertThroughTools({true, false, false, false}, true);
    // Clicking channel 0's box again clears its flag, while channel 2, left alone, keeps its flag
    // of 1.
    EXPECT_EQ(Flags(), (std::array<int, CHANNEL_COUNT>{0, 0, 1, 0}));
    EXPECT_DOUBLE_EQ(v.m_adYMin[0], -2.0);
    EXPECT_DOUBLE_EQ(v.m_aMeter[0].m_dMax, 8.0);
}

// Both boxes are clicked, then Cancel: the preset flags survive, with channel 0 still 0 and
// channel 2 still 1.
TEST_F(CInvertFixture, CancelChangesNoFlag) {
    m_pView->m_abChannelInverted[2] = 1;
    InvertThroughTools({true, false, true, false}, false);
    EXPECT_EQ(m_nInvertDialogs, 1);
    EXPECT_EQ(Flags(), (std::array<int, CHANNEL_COUNT>{0, 0, 1, 0}));
}
