// The help page against the program as it starts: every toolbar button is
// named by its tooltip under the toolbar where it stands on screen (upper or
// lower), and the page walks a lesson from setting up to printing.
#include "app/HostApp.h"
#include "app/MainFrame.h"

#include "TestSupport.h"
#include "graph/MouseTools.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/// The page's text, its line breaks and runs of blanks as one blank, as a reader sees them.
QString HelpPage() {
    QFile file(MakeInstallPath(QStringLiteral("TKA_help.html")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).simplified() : QString();
}

/// The part of the page from the heading with this id to the next heading of its level.
QString Section(const QString& strPage, const QString& strId) {
    const qsizetype nStart = strPage.indexOf(QStringLiteral("<h2 id=\"%1\"").arg(strId));
    if (nStart < 0) return {};
    const qsizetype nEnd = strPage.indexOf(QStringLiteral("<h2"), nStart + 1);
    return strPage.mid(nStart, nEnd < 0 ? -1 : nEnd - nStart);
}

/// The list item that begins at nStart, nested items included, up to its "</li>".
QString ListItem(const QString& strPage, qsizetype nStart) {
    if (nStart < 0) return {};
    int nDepth = 0;
    for (qsizetype i = nStart; i < strPage.size(); ++i) {
        if (strPage.mid(i, 4) == QStringLiteral("<li>")) ++nDepth;
        if (strPage.mid(i, 5) == QStringLiteral("</li>") && --nDepth == 0)
            return strPage.mid(nStart, i + 5 - nStart);
    }
    return {};
}

struct CHelpPage : ::testing::Test {
    CHelpPage() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(StagedInstallDir());
    }
    ~CHelpPage() override { SetInstallDir(m_strOldInstall); }
    CTempHome m_home;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};

} // namespace

TEST_F(CHelpPage, NamesEveryToolbarButtonWhereItStands) {
    CHostApp app;
    app.m_nStoreCapacity = 1024;
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame* pFrame = app.MainFrame();
    ASSERT_NE(pFrame, nullptr);
    pFrame->layout()->activate();
    QApplication::processEvents();
    auto* pCapture = pFrame->findChild<QToolBar*>(QStringLiteral("CaptureToolBar"));
    auto* pMain = pFrame->findChild<QToolBar*>(QStringLiteral("MainToolBar"));
    ASSERT_TRUE(pCapture && pMain);
    // Where they stand on screen decides which is upper.
    ASSERT_NE(pCapture->geometry().top(), pMain->geometry().top());
    QToolBar* pUpper = pCapture->geometry().top() < pMain->geometry().top() ? pCapture : pMain;
    QToolBar* pLower = pUpper == pCapture ? pMain : pCapture;

    const QString strPage = HelpPage();
    ASSERT_FALSE(strPage.isEmpty());
    const QString strUpper = Section(strPage, QStringLiteral("upper"));
    const QString strLower = Section(strPage, QStringLiteral("lower"));
    ASSERT_FALSE(strUpper.isEmpty());
    ASSERT_FALSE(strLower.isEmpty());
    int nNamed = 0;
    for (auto [pBar, pOwn, pOther] :
         {std::tuple{pUpper, &strUpper, &strLower}, std::tuple{pLower, &strLower, &strUpper}}) {
        for (QAction* pAction : pBar->actions()) {
            const QString strName = pAction->toolTip().trimmed().toHtmlEscaped();
            if (strName.isEmpty()) continue;
            SCOPED_TRACE(strName.toStdString());
            EXPECT_TRUE(pOwn->contains(strName)) << "not named under its own toolbar";
            // The buttons shown at start each have their own entry, under their own toolbar only.
            const QString strEntry = QStringLiteral("<dt>%1</dt>").arg(strName);
            if (pAction->isVisible()) {
                EXPECT_TRUE(pOwn->contains(strEntry));
                ++nNamed;
            }
            EXPECT_FALSE(pOther->contains(strEntry)) << "listed under the other toolbar";
        }
    }
    EXPECT_GE(nNamed, 11 + 16);
    // The first steps of a lesson name the toolbar Sensors Selection is on.
    EXPECT_TRUE(strUpper.contains(QStringLiteral("<dt>Sensors Selection</dt>")));
    const QString strLesson = Section(strPage, QStringLiteral("lesson"));
    EXPECT_TRUE(strLesson.contains(
        QStringLiteral("<em>Sensors Selection</em> on the <strong>upper</strong> toolbar")))
        << strLesson.toStdString();
}

TEST_F(CHelpPage, WalksALessonFromSettingUpToPrinting) {
    const QString strLesson = Section(HelpPage(), QStringLiteral("lesson"));
    ASSERT_FALSE(strLesson.isEmpty());
    qsizetype nAt = 0;
    const char* const STEPS[] = {"1. Set up", "2. Capture", "3. Measure", "4. Save", "5. Print"};
    for (const char* pszStep : STEPS) {
        SCOPED_TRACE(pszStep);
        const qsizetype nStep =
            strLesson.indexOf(QStringLiteral("<h3>%1</h3>").arg(QLatin1String(pszStep)), nAt);
        EXPECT_GE(nStep, nAt);
        if (nStep >= 0) nAt = nStep;
    }
    // Each step names the buttons it uses.
    for (const char* pszButton : {"Sensors Selection", "Duration/Sampling Rate", "Start/Stop Data Capture",
                                  "2 points /Box Select", "Save File", "Print"})
        EXPECT_TRUE(strLesson.contains(QStringLiteral("<em>%1</em>").arg(QLatin1String(pszButton))))
            << pszButton;
}

// The two-point tool as the lesson describes it: the time between the two
// points and the difference of their values, and at a third click one more
// read-out for the sensors that have one, each sensor named as the shipped
// set names it under the read-out the tool gives it. No other sensor is
// named there, and the tool claims no rate of change.
TEST_F(CHelpPage, TheTwoPointToolShowsWhatTheLessonSays) {
    const QString strLesson = Section(HelpPage(), QStringLiteral("lesson"));
    const QString strItem =
        ListItem(strLesson, strLesson.indexOf(QStringLiteral("<li>Press <em>2 points /Box Select</em>")));
    ASSERT_FALSE(strItem.isEmpty());
    EXPECT_TRUE(strItem.contains(QStringLiteral("the time between them and the difference of their values")))
        << strItem.toStdString();
    EXPECT_FALSE(strItem.contains(QStringLiteral("rate of change"))) << strItem.toStdString();

    CSensorCatalogue catalogue;
    catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    ASSERT_FALSE(catalogue.m_SensorList.empty());
    // The third read-out and the sensor codes that have it.
    const struct {
        const char* pszHelp;    // the read-out as the help names it
        const char* pszReadOut; // as the tool shows it
        std::vector<int> anCodes;
    } kReadOuts[] = {
        {"the heart rate", "Heart Rate", {53, 98, 644}},
        {"the breathing rate", "Breathing Rate", {594}},
        {"the frequency",
         "- Frequency",
         {51, 52, 61, 62, 66, 67, 70, 89, 90, 91, 92, 97, 572, 593, 597, 631, 640}},
        {"the mean time of the two points", "- Av. Time", {83}},
    };
    std::vector<int> anWithReadOut;
    QStringList astrNamed;
    int nNamed = 0;
    for (const auto& r : kReadOuts) {
        SCOPED_TRACE(r.pszHelp);
        const QString strEntry =
            ListItem(strItem, strItem.indexOf(QStringLiteral("<li>%1:").arg(QLatin1String(r.pszHelp))));
        EXPECT_FALSE(strEntry.isEmpty());
        for (const int nCode : r.anCodes) {
            SCOPED_TRACE(nCode);
            anWithReadOut.push_back(nCode);
            // The tool gives this read-out at the third click (its points 1 s apart).
            const GraphTools::CMeasureResults res =
                GraphTools::BuildMeasureResults(0.0, 0.0, 1000.0, 1.0, false, nCode, "V", 2, QString(), true);
            EXPECT_TRUE(res.strExtended.contains(QLatin1String(r.pszReadOut)))
                << res.strExtended.toStdString();
            QString strName;
            int nGroup = 0, nId = 0, nPosition = 0;
            if (!catalogue.FindSensorByCode(nCode, strName, nGroup, nId, nPosition)) continue;
            EXPECT_TRUE(strEntry.contains(strName.toHtmlEscaped())) << strName.toStdString();
            astrNamed << strName.toHtmlEscaped();
            ++nNamed;
        }
    }
    EXPECT_GE(nNamed, 20);
    // Any other sensor of the set has no third read-out and is not named
    // (but as part of the name of one that has).
    for (const CSensorStruct& s : catalogue.m_SensorList) {
        if (std::find(anWithReadOut.begin(), anWithReadOut.end(), s.nCode) != anWithReadOut.end()) continue;
        SCOPED_TRACE(s.strName.toStdString());
        EXPECT_TRUE(
            GraphTools::BuildMeasureResults(0.0, 0.0, 1000.0, 1.0, false, s.nCode, "V", 2, QString(), true)
                .strExtended.isEmpty());
        const QString strName = s.strName.toHtmlEscaped();
        if (strName.isEmpty() || !strItem.contains(strName)) continue;
        bool bPartOfNamed = false;
        for (const QString& str : astrNamed)
            bPartOfNamed = bPartOfNamed || str.contains(strName);
        EXPECT_TRUE(bPartOfNamed) << "named without a third read-out";
    }
}
