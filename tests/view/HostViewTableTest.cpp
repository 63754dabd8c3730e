// The table views as the program fills them: a capture file saved in
// photogate-speed mode, opened through the program's own Open path, comes
// back on the photogate table with its dips, speeds, times and the
// two-gate acceleration.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

constexpr int PHOTOGATE = 83; // "Photogate" of the shipped set

struct CViewTableFixture : ::testing::Test, CCatalogueView {
    CViewTableFixture() : CCatalogueView(1 << 14) {
        m_pView->m_strDataFolder = m_dir.Path();
    }
    ~CViewTableFixture() override { m_pView.reset(); }

    CTestDir m_dir;
};

// Two photogates on channels 1 and 2, 1 s at 1000 samples/s. A gate reads 0 V
// while open and 5 V while blocked (dip high):
//   gate 1 blocked over samples 100 .. 149 and 400 .. 419,
//   gate 2 blocked over samples 300 .. 324 and 700 .. 709.
// A dip's speed is the 20 mm object width over its blocked time, its time
// the middle of the two edges:
//   gate 1: 20 mm / 50 ms = 0.4 m/s at 0.125 s, 20 mm / 20 ms = 1.0 m/s at 0.41 s;
//   gate 2: 20 mm / 25 ms = 0.8 m/s at 0.3125 s, 20 mm / 10 ms = 2.0 m/s at 0.705 s.
QByteArray PhotogateFile(bool bFirstDip) {
    CCaptureFileData d;
    d.nChannelCombo = 1;
    d.abChannelOn = {1, 1, 0, 0};
    d.anSensorCode = {PHOTOGATE, PHOTOGATE, 0, 0};
    d.nRateCode = 1000;
    d.nDuration = 1;
    d.nSampleCount = 1000;
    auto blocked = [](int i, std::initializer_list<std::pair<int, int>> dips) {
        for (const auto& [a, b] : dips)
            if (i >= a && i < b) return true;
        return false;
    };
    for (int i = 0; i < 1000; ++i) {
        d.anSamples[0].push_back(blocked(i, {{100, 150}, {400, 420}}) ? 4095 : 0);
        d.anSamples[1].push_back(blocked(i, {{300, 325}, {700, 710}}) ? 4095 : 0);
    }
    CCaptureFileData::CPhotogate p;
    p.fWidth = 20.0f;
    p.bFirstDip = bFirstDip ? 1 : 0;
    p.bDipHigh = 1;
    if (bFirstDip)
        p.aEvents = {{{0.4f, 0.125f}}, {{0.8f, 0.3125f}}};
    else
        p.aEvents = {{{0.4f, 0.125f}, {1.0f, 0.41f}}, {{0.8f, 0.3125f}, {2.0f, 0.705f}}};
    d.photogate = p;
    return CaptureFileBytes(d);
}

using CRow = std::array<QString, 3>;

} // namespace

TEST_F(CViewTableFixture, APhotogateFileOpensOnItsSpeedTable) {
    const CRow header{"Dip", "Speed(m/s)", "Time(s)"};
    const struct {
        bool bFirstDip;
        std::vector<std::vector<CRow>> blocks;
        QString strAcceleration;
    } cases[] = {
        {false,
         {{header, {"1", "0.4000", "0.1250"}, {"2", "1.0000", "0.4100"}},
          {header, {"1", "0.8000", "0.3125"}, {"2", "2.0000", "0.7050"}}},
         QString()},
        // First dip only: (0.8 - 0.4) m/s / (0.3125 - 0.125) s = 2.133 m/s².
        {true,
         {{header, {"1", "0.4000", "0.1250"}}, {header, {"1", "0.8000", "0.3125"}}},
         QString::fromUtf8("Acc. (2 Photogates):2.133 m/s\u00b2")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bFirstDip);
        const QString strPath =
            m_dir.Write(c.bFirstDip ? "first.tka" : "all.tka", PhotogateFile(c.bFirstDip));
        OpenFromCommandLine(strPath);
        const CHostView& v = *m_pView;
        ASSERT_EQ(v.m_bLastOpenFailed, 0);
        EXPECT_EQ(v.m_strModeCaption, QStringLiteral("SPEED(PHOTOGATE)"));
        EXPECT_EQ(v.m_bTableMode, 1);
        EXPECT_EQ(v.m_bPhotogateSpeed, 1);
        int nGates = 0;
        const TableView::CPhotogateTable table = m_pView->BuildPhotogateTable(&nGates);
        EXPECT_EQ(nGates, 2);
        EXPECT_EQ(table.aBlocks, c.blocks);
        EXPECT_EQ(table.strAcceleration, c.strAcceleration);
    }
}
