// An own-data table saved as a capture file and opened again: the table
// comes back with the same rows and is plotted.
#include "view/HostView.h"

#include "TestSupport.h"
#include "analysis/ui/InputMyOwnData.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

TEST(OwnDataFileTest, ASavedTableOpensAsTheSameTable) {
    const QString strOldInstall = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CHostApp::m_bPrintOnStart = 0;
    CTempHome home;
    CTestDir dir;
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CSensorCatalogue catalogue;
    {
        CHostView v(nullptr, 1 << 16);
        v.SetSensorCatalogue(&catalogue);
        catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        v.m_strDataFolder = dir.Path();
        const QString strFile = dir.File("own.tka");
        v.m_fnAskSaveFileName = [&](const QString&, int& nType) {
            nType = 0;
            return strFile;
        };
        COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_TRUE(table.SetChannelColumn(0, "Height", "cm", 650));
        table.SetRows({{"", "", "", "", "12.5", "", "", ""},
                       {"", "", "", "", "20", "", "", ""},
                       {"", "", "", "", "31", "", "", ""}});
        const std::vector<COwnDataRow> rows = table.Rows();
        v.PlotOwnData(true);
        ASSERT_EQ(v.m_bLastSaveDone, 1)
            << (notifier.Texts().empty() ? "" : notifier.Texts().front().toStdString());

        // Another table, then the file again.
        table.ResetTable();
        v.m_bOwnDataPlotted = 0;
        v.m_bDataSaved = 1;
        v.m_fnAskOpenFileName = [&](const QString&) { return strFile; };
        v.m_bOpenFromCommandLine = 1;
        v.m_strCurrentFile = strFile;
        v.m_strFileName = "own.tka";
        v.OnFileOpen();
        v.m_bOpenFromCommandLine = 0;
        EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
        EXPECT_EQ(table.Captions().size(), 1u);
        EXPECT_EQ(table.Captions().front().strText, " CHx1: Height(cm)");
        ASSERT_EQ(table.RowCount(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(table.Rows()[r][4], rows[r][4]) << r;
        EXPECT_EQ(v.m_nSampleCount.load(), 4);
    }
    SetInstallDir(strOldInstall);
}
