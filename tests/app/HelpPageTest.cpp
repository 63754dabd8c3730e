// The help page against the program as it starts: every toolbar button is
// named by its tooltip under the toolbar where it stands on screen (upper or
// lower), and the page walks a lesson from setting up to printing.
#include "app/HostApp.h"
#include "app/MainFrame.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QToolBar>

#include <gtest/gtest.h>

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
