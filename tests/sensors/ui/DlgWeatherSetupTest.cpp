/*
 * Tests the weather sensor setup dialog, a fixed three-step procedure with a single DONE button;
 * Run returns true once DONE is clicked, and Esc must not close it.
 */
#include "sensors/ui/DlgWeatherSetup.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DlgWeatherSetupTest, ShowsTheProcedure) {
    DlgWeatherSetup dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "WEATHER SENSOR SETUP");
    auto* pGroup = dlg.findChild<QGroupBox*>();
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->title(), "Procedure");
    QStringList astrTexts;
    // The labels are collected from the procedure group and compared in this order.
    for (QLabel* pLabel : pGroup->findChildren<QLabel*>())
        astrTexts << pLabel->text();
    EXPECT_EQ(astrTexts,
              (QStringList{"1. Connect RH/TEMP sensor to CH 1.", "2. Connect Barometer sensor to CH 2.",
                           "3. When ready, please click <DONE>."}));
    EXPECT_EQ(dlg.DoneButton()->text(), "DONE");
    // DONE is the only push button, so the dialog offers no cancel.
    EXPECT_EQ(dlg.findChildren<QPushButton*>().size(), 1);
}

TEST(DlgWeatherSetupTest, EscDoesNotCloseItAndDoneDoes) {
    bool bOpenAfterEsc = false;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<DlgWeatherSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        DialogEvents::Key(pDlg, Qt::Key_Escape);
        bOpenAfterEsc = pDlg->isVisible();
        DialogEvents::Click(pDlg->DoneButton());
    });
    EXPECT_TRUE(DlgWeatherSetup::Run(nullptr));
    EXPECT_TRUE(bOpenAfterEsc);
}
