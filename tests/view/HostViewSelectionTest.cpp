// Sensors Selection through the view's own command: the real dialog driven
// with key and mouse events, and a hand choice that identity replies and the
// start of a capture leave in place.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/ui/SenSelProp.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "DialogEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

void Key(QWidget* pWidget, int nKey, int nTimes = 1) {
    DialogEvents::Key(pWidget, nKey, nTimes);
}

void Click(QWidget* pWidget) {
    DialogEvents::ClickCentre(pWidget);
}

const QString kTemperature = QStringLiteral("Temperature (-20 to 110°C)");

struct CSelectionViewFixture : ::testing::Test, CCatalogueView {
    CSelectionViewFixture() : CCatalogueView(1 << 20) {
        m_pView->m_fnConfirm = [](int) { return true; };
        // Current (±5A) on channel 1, Voltage (±10V) on channel 2, nothing on 3 and 4.
        Report({{{1, 12}, {1, 161}, {0, 0}, {0, 0}}});
        EXPECT_EQ(m_pView->m_strSensorName[1], "Voltage (±10V)");
    }
    /// An identity reply: the parser's side on another thread, then the GUI
    /// thread runs the identification and the defaults it posts.
    void Report(const std::array<std::pair<int, int>, 4>& sensors) {
        m_pView->m_bIdentifyPending = 1;
        std::thread reader([&] {
            for (int ch = 0; ch < 4; ++ch) {
                m_pView->m_anSensorGroup[ch] = sensors[ch].first - 1;
                m_pView->m_anDeviceSensorId[ch] = sensors[ch].second;
            }
            m_pView->RequestSensorChange();
        });
        reader.join();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    /// Sensors Selection; fnUser works the dialog while it is open. The dialog
    /// is closed afterwards whatever happened.
    void RunCommand(const std::function<void(CSenSelProp*)>& fnUser) {
        bool bRan = false;
        QTimer::singleShot(0, m_pView.get(), [&] {
            bRan = true;
            fnUser(qobject_cast<CSenSelProp*>(QApplication::activeModalWidget()));
            if (auto* pModal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) pModal->reject();
        });
        m_pView->OnCommand(ID_SENSORS_SELECTION);
        EXPECT_TRUE(bRan);
    }
};

} // namespace

TEST_F(CSelectionViewFixture, UncheckingChannel2LeavesChannel1AloneToCapture) {
    CHostView& view = *m_pView;
    RunCommand([](CSenSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        EXPECT_EQ(pDlg->windowTitle(), "SENSOR SELECTION");
        // The lists open on the channels' sensors.
        EXPECT_EQ(pDlg->SensorCombo(0)->currentText(), "Current (±5A)");
        EXPECT_EQ(pDlg->SensorCombo(1)->currentText(), "Voltage (±10V)");
        EXPECT_EQ(pDlg->SensorCombo(2)->currentText(), "No Sensor");
        EXPECT_EQ(pDlg->ChannelCheck(1)->checkState(), Qt::PartiallyChecked);
        Key(pDlg->ChannelCheck(1), Qt::Key_Space);
        EXPECT_EQ(pDlg->ChannelCheck(1)->checkState(), Qt::Unchecked);
        Click(pDlg->DoneButton());
    });
    EXPECT_EQ(view.m_anChannelOption[1], 0);
    EXPECT_EQ(view.m_abChannelOn[0], 1);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    // The next reply and the start of a capture keep channel 2 off.
    Report({{{1, 12}, {1, 161}, {0, 0}, {0, 0}}});
    view.HandleSensorChange(1);
    const std::array<int, 4> anOn = {view.m_abChannelOn[0], view.m_abChannelOn[1], view.m_abChannelOn[2],
                                     view.m_abChannelOn[3]};
    EXPECT_EQ(anOn, (std::array<int, 4>{1, 0, 0, 0}));
    EXPECT_EQ(view.m_strSensorNameEx[1], "Voltage (±10V)");
}

TEST_F(CSelectionViewFixture, AHandChosenThermometerStaysUntilItsChannelReportsAnotherSensor) {
    CHostView& view = *m_pView;
    RunCommand([](CSenSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        QComboBox* pCombo = pDlg->SensorCombo(2);
        Key(pCombo, Qt::Key_Down, 4);
        EXPECT_EQ(pCombo->currentText(), kTemperature);
        EXPECT_EQ(pDlg->ChannelCheck(2)->checkState(), Qt::Checked);
        // Channel 1 reports Current (±5A); the user takes the next range down.
        Key(pDlg->SensorCombo(0), Qt::Key_Up);
        EXPECT_EQ(pDlg->SensorCombo(0)->currentText(), "Current (±0.5A)");
        Click(pDlg->DoneButton());
    });
    auto expectThermometer = [&](const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        EXPECT_EQ(view.m_strSensorName[2], kTemperature);
        EXPECT_EQ(view.m_aChannelUnit[2].strUnit, "°C");
        EXPECT_EQ(view.m_abChannelOn[2], 1);
        EXPECT_EQ(view.m_anChannelOption[2], 1);
        EXPECT_EQ(view.m_strSensorName[0], "Current (±0.5A)");
        EXPECT_FLOAT_EQ(view.m_aChannelUnit[0].fMax, 0.5f);
    };
    expectThermometer("after Done");
    // Identity replies every two seconds: channel 3 still reports nothing.
    Report({{{1, 12}, {1, 161}, {0, 0}, {0, 0}}});
    Report({{{1, 12}, {1, 161}, {0, 0}, {0, 0}}});
    expectThermometer("after the replies");
    // The start of a capture identifies afresh.
    view.HandleSensorChange(1);
    expectThermometer("after Start");
    // The dialog opens on the chosen sensor.
    RunCommand([](CSenSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        EXPECT_EQ(pDlg->SensorCombo(2)->currentText(), kTemperature);
    });
    expectThermometer("after Cancel");
    // Another sensor plugged into channel 3 ends the choice.
    Report({{{1, 12}, {1, 161}, {1, 12}, {0, 0}}});
    EXPECT_EQ(view.m_strSensorName[2], "Current (±5A)");
    EXPECT_EQ(view.m_aChannelUnit[2].strUnit, "A");
}

TEST_F(CSelectionViewFixture, CancelChangesNoChannel) {
    CHostView& view = *m_pView;
    RunCommand([](CSenSelProp* pDlg) {
        ASSERT_NE(pDlg, nullptr);
        Key(pDlg->SensorCombo(0), Qt::Key_Down, 2);
        Key(pDlg->ChannelCheck(1), Qt::Key_Space);
    });
    EXPECT_EQ(view.m_strSensorName[0], "Current (±5A)");
    EXPECT_EQ(view.m_anChannelOption[0], 2);
    EXPECT_EQ(view.m_anChannelOption[1], 2);
    EXPECT_EQ(view.m_abChannelOn[1], 1);
}
