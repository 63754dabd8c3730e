// The dialogs of Open Special and of the transfer: the graphs chosen in
// order through the Browse buttons, the channel list that refuses a channel
// without a sensor, and the address dialog with its warning.
#include "files/ui/FileToolDialogs.h"

#include "TestSupport.h"
#include "CaptureFileSupport.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

// Tests three dialogs by building each directly and reading its widgets and public members: the
// Open Special channel chooser, the four-graph Open Special dialog and the server address dialog.
// The channel test feeds lists of channel names and checks which radio buttons can be chosen and
// which one starts checked. The Open Special test stages an install folder and a sensor catalogue
// and writes a one-channel capture file. It then answers Browse through m_fnAskFile, so no real
// file dialog opens, and puts the install directory back at the end.
TEST(OpenSpecSelChTest, AChannelWithoutASensorCannotBeChosen) {
    struct CCase {
        std::array<QString, CHANNEL_COUNT> astrNames;
        int nChecked;
    };
    // In each case the checked channel is the first name that is not "No Sensor". In the second
    // case, for example, channels 0 and 1 have no sensor, so 2 is checked.
    const CCase cases[] = {
        {{"Ch1: A", "No Sensor", "Ch3: C", "No Sensor"}, 0},
        {{"No Sensor", "No Sensor", "Ch3: C", "Ch4: D"}, 2},
        {{"No Sensor", "No Sensor", "No Sensor", "Ch4: D"}, 3},
    };
    for (const CCase& c : cases) {
        COpenSpecSelCh dlg(nullptr, c.astrNames);
        EXPECT_EQ(dlg.windowTitle(), "Open Special");
        ASSERT_EQ(dlg.findChildren<QGroupBox*>().size(), 1);
        EXPECT_EQ(dlg.findChildren<QGroupBox*>()[0]->title(), "Please select a channel");
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            EXPECT_EQ(dlg.m_apRadio[ch]->text(), c.astrNames[ch]);
            // Only the "No Sensor" buttons are disabled; every other name, whatever its text,
            // stays selectable.
            EXPECT_EQ(dlg.m_apRadio[ch]->isEnabled(), c.astrNames[ch] != "No Sensor");
        }
        EXPECT_EQ(dlg.Choice(), c.nChecked);
    }
}

TEST(OpenSpecialDlgTest, BrowseButtonsOpenInOrder) {
    // g_strInstallDir is global, so it is saved here and restored at the end for the tests that
    // run later.
    const QString strOldInstall = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CSensorCatalogue catalogue;
    // The catalogue supplies the sensor name that the channel label shows once a file is loaded.
    catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    CTestDir dir;
    const QString strFile =
        dir.Write("one.tka", CaptureFileBytes(OneChannelCapture(2, 3, 100, 10, {1, 2, 3})));

    COpenSpecial dlg(nullptr, &catalogue, 1024, dir.Path());
    EXPECT_EQ(dlg.windowTitle(), "Open Special");
    QStringList astrTitles;
    for (auto* p : dlg.findChildren<QGroupBox*>())
        astrTitles << p->title();
    EXPECT_EQ(astrTitles, (QStringList{"Graph 1 : Load From", "Graph 2 : Load From", "Graph 3 : Load From",
                                       "Graph 4 : Load From"}));
    QString strAnswer;
    // Browse takes its file name from m_fnAskFile, so each click returns whatever strAnswer holds
    // at that moment. While strAnswer is empty, the first click behaves like a cancelled dialog.
    dlg.m_fnAskFile = [&] { return strAnswer; };
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(dlg.m_apBrowse[g]->text(), "Browse");
        // Only the first Browse starts enabled. Each later graph's button unlocks only after the
        // graph before it has a file.
        EXPECT_EQ(dlg.m_apBrowse[g]->isEnabled(), g == 0);
        EXPECT_TRUE(dlg.m_apPath[g]->isReadOnly());
    }
    // Cancel in the file dialog changes nothing.
    dlg.m_apBrowse[0]->click();
    EXPECT_FALSE(dlg.m_apBrowse[1]->isEnabled());
    strAnswer = strFile;
    dlg.m_apBrowse[0]->click();
    EXPECT_EQ(dlg.m_apPath[0]->text(), strFile);
    // The label reads Ch3, one above the zero-based index 2 that Choice reports below for graph 0.
    EXPECT_EQ(dlg.m_apChannel[0]->text(), QStringLiteral("Ch3: Temperature (-20 to 110°C)"));
    EXPECT_TRUE(dlg.m_apBrowse[1]->isEnabled());
    EXPECT_FALSE(dlg.m_apBrowse[2]->isEnabled());
    // Graphs without a file report -1.
    EXPECT_EQ(dlg.Choice().anChannel, (std::array<int, 4>{2, -1, -1, -1}));
    // Cancel leaves no graph in use.
    dlg.reject();
    // reject discards the choice, so graph 0's channel reads -1 again even though a file was
    // loaded.
    EXPECT_EQ(dlg.Choice().anChannel, (std::array<int, 4>{-1, -1, -1, -1}));
    SetInstallDir(strOldInstall);
}

TEST(ServerAddDlgTest, AsksForTheAddressAndSaysItGoesUnencrypted) {
    // The address given to the constructor fills the edit, and Address returns it unchanged.
    CServerAddDlg dlg(nullptr, "192.168.1.20");
    EXPECT_EQ(dlg.windowTitle(), "Set Server Address");
    QStringList astrLabels;
    for (auto* p : dlg.findChildren<QLabel*>())
        astrLabels << p->text();
    // Exactly two labels: the prompt comes first, then the warning about unencrypted transfer.
    ASSERT_EQ(astrLabels.size(), 2);
    EXPECT_EQ(astrLabels[0], "Enter IP Address please...");
    EXPECT_TRUE(astrLabels[1].contains("unencrypted"));
    EXPECT_TRUE(astrLabels[1].contains("name, class and comments"));
    EXPECT_EQ(dlg.Address(), "192.168.1.20");
    // The edit accepts at most 253 characters.
    EXPECT_EQ(dlg.m_pEdit->maxLength(), 253);
}
