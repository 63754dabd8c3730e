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

// Own channels take the sensor set's records from group 11 id 2 on; a set
// without that record is reported and no other record is written.
TEST(OwnDataFileTest, OwnChannelsTakeTheRecordsFromGroupElevenIdTwo) {
    const QString strOldInstall = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CHostApp::m_bPrintOnStart = 0;
    CTempHome home;
    for (const bool bWithRecord : {true, false}) {
        SCOPED_TRACE(bWithRecord);
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        CSensorCatalogue catalogue;
        CHostView v(nullptr, 1 << 16);
        v.SetSensorCatalogue(&catalogue);
        catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        const int nFirst = catalogue.FindSensorIndex(11, 2);
        ASSERT_GE(nFirst, 100);
        if (!bWithRecord) catalogue.m_SensorList[static_cast<std::size_t>(nFirst)].nGroup = 4;
        const std::vector<CSensorStruct> before = catalogue.m_SensorList;
        notifier.Clear();
        COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_TRUE(table.SetChannelColumn(0, "Height", "cm", 650));
        ASSERT_TRUE(table.SetChannelColumn(1, "Mass", "g", 650));
        table.SetRows({{"", "", "", "", "12.5", "3", "", ""}, {"", "", "", "", "20", "4", "", ""}});
        v.PlotOwnData(false);
        if (bWithRecord) {
            EXPECT_EQ(v.m_aChannelUnit[0].nSensorCode, 650);
            EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, 651);
            EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
            EXPECT_EQ(v.m_anSensorIndex[0], nFirst);
            EXPECT_EQ(v.m_anSensorIndex[1], nFirst + 1);
            EXPECT_EQ(catalogue.m_SensorList[static_cast<std::size_t>(nFirst)].strName, "Height");
            EXPECT_EQ(catalogue.m_SensorList[static_cast<std::size_t>(nFirst + 1)].strName, "Mass");
        } else {
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error getting correct sensor index"});
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(catalogue.m_SensorList[i].strName, before[i].strName) << i;
        }
    }
    SetInstallDir(strOldInstall);
}

// The file opened by the next run of the program (whose sensor set has
// never heard of the own channels' names) shows the same table.
TEST(OwnDataFileTest, ATableSavedInOneRunOpensTheSameInTheNext) {
    const QString strOldInstall = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CHostApp::m_bPrintOnStart = 0;
    CTempHome home;
    CTestDir dir;
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    const QString strFile = dir.File("own.tka");
    std::vector<COwnDataRow> rows;
    {
        CSensorCatalogue catalogue;
        CHostView v(nullptr, 1 << 16);
        v.SetSensorCatalogue(&catalogue);
        catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        v.m_strDataFolder = dir.Path();
        v.m_fnAskSaveFileName = [&](const QString&, int& nType) {
            nType = 0;
            return strFile;
        };
        COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_TRUE(table.SetChannelColumn(1, "Height", "cm", 650));
        table.SetRows({{"", "", "", "", "", "12.5", "", ""}, {"", "", "", "", "", "20", "", ""}});
        rows = table.Rows();
        v.PlotOwnData(true);
        ASSERT_EQ(v.m_bLastSaveDone, 1);
    }
    CSensorCatalogue catalogue;
    CHostView v(nullptr, 1 << 16);
    v.SetSensorCatalogue(&catalogue);
    catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    v.m_fnAskOpenFileName = [&](const QString&) { return strFile; };
    v.m_bOpenFromCommandLine = 1;
    v.m_strCurrentFile = strFile;
    v.m_strFileName = "own.tka";
    v.OnFileOpen();
    const COwnDataTable& table = v.OwnDataDialog()->Table();
    EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
    ASSERT_EQ(table.Captions().size(), 1u);
    EXPECT_EQ(table.Captions().front().strText.toStdString(), " CHx1: Height(cm)");
    EXPECT_EQ(v.m_strSensorName[1].toStdString(), "Height(cm)");
    EXPECT_EQ(v.m_aChannelUnit[1].strUnit.toStdString(), "cm");
    ASSERT_EQ(table.RowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(table.Rows()[r][table.ChannelColumn(1)], rows[r][5]) << r;
    SetInstallDir(strOldInstall);
}
