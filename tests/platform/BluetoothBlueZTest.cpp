// The real Bluetooth back end against a stand-in of BlueZ's D-Bus interface:
// python3-dbusmock's BlueZ template on a private bus that the test starts and
// names as the system bus. When the bus or the stand-in cannot start, the
// tests say they were skipped, and why.
#include "platform/Bluetooth.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int START_MS = 10000;
constexpr int WAIT_MS = 10000;
const QString MOCK_BUS_NAME = QStringLiteral("bluez-stand-in");

class BlueZStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt connects to the system bus once per process and keeps that
        // connection: a second stand-in bus in the same process is never seen.
        // CTest runs each test in a process of its own.
        static bool s_bBusUsed = false;
        if (s_bBusUsed)
            GTEST_SKIP() << "Qt keeps the first system bus of the process; run this test in a process of its own";
        s_bBusUsed = true;
        // The bus: a private daemon with the session policy (anyone may own any name).
        const QString strDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (strDaemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed (package dbus)";
        m_daemon.start(strDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                   QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(START_MS) || !m_daemon.waitForReadyRead(START_MS))
            GTEST_SKIP() << "the private bus did not start: " << m_daemon.errorString().toStdString();
        m_strAddress = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_strAddress.isEmpty()) GTEST_SKIP() << "the private bus gave no address";
        // The program's system bus is this one (read at its first use, which is after this).
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_strAddress.toUtf8());

        // The stand-in: Debian's own Python has python3-dbusmock.
        QString strPython = QStringLiteral("/usr/bin/python3");
        if (!QFile::exists(strPython)) strPython = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (strPython.isEmpty()) GTEST_SKIP() << "python3 is not installed";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_strAddress);
        m_mock.setProcessEnvironment(env);
        m_mock.setProcessChannelMode(QProcess::MergedChannels);
        m_mock.start(strPython, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                                 QStringLiteral("--template"), QStringLiteral("bluez5")});
        if (!m_mock.waitForStarted(START_MS))
            GTEST_SKIP() << "python3-dbusmock did not start: " << m_mock.errorString().toStdString();
        m_bus = QDBusConnection::connectToBus(m_strAddress, MOCK_BUS_NAME);
        if (!m_bus.isConnected())
            GTEST_SKIP() << "cannot reach the private bus at " << m_strAddress.toStdString();
        const bool bUp = WaitFor(
            [&] {
                return m_mock.state() != QProcess::Running ||
                       m_bus.interface()->isServiceRegistered(QStringLiteral("org.bluez")).value();
            },
            START_MS);
        if (!bUp || m_mock.state() != QProcess::Running)
            GTEST_SKIP() << "the BlueZ stand-in (python3-dbusmock, template bluez5) did not come up: "
                         << QString::fromUtf8(m_mock.readAll()).trimmed().toStdString();
    }
    void TearDown() override {
        m_pManager.reset();
        QDBusConnection::disconnectFromBus(MOCK_BUS_NAME);
        for (QProcess* p : {&m_mock, &m_daemon}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(START_MS)) {
                p->kill();
                p->waitForFinished(START_MS);
            }
        }
    }

    /// A call to the stand-in's control interface; fails the test on an error.
    QDBusMessage Mock(const QString& strMethod, const QVariantList& args) {
        QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/org/bluez"),
                            QStringLiteral("org.bluez.Mock"), m_bus);
        const QDBusMessage reply = mock.callWithArgumentList(QDBus::Block, strMethod, args);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage)
            << strMethod.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }
    /// Changes a device's properties as BlueZ does (PropertiesChanged follows).
    void UpdateDevice(const QString& strAddress, const QVariantMap& props) {
        const QString strPath = QStringLiteral("/org/bluez/hci0/dev_") +
                                QString(strAddress).replace(QLatin1Char(':'), QLatin1Char('_'));
        QDBusInterface mock(QStringLiteral("org.bluez"), strPath, QStringLiteral("org.freedesktop.DBus.Mock"),
                            m_bus);
        const QDBusMessage reply = mock.call(QDBus::Block, QStringLiteral("UpdateProperties"),
                                             QStringLiteral("org.bluez.Device1"), props);
        EXPECT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
    }
    IBluetoothManager& Manager() {
        if (!m_pManager) m_pManager = CreateBluetoothManager();
        return *m_pManager;
    }

    QProcess m_daemon;
    QProcess m_mock;
    QString m_strAddress;
    QDBusConnection m_bus{QString()};
    std::unique_ptr<IBluetoothManager> m_pManager;
};

TEST_F(BlueZStandIn, FindsTheAdapterAndListsItsPairedUnits) {
    Mock(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("noverascope-test")});
    Mock(QStringLiteral("AddDevice"),
         {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:66"), QStringLiteral("AB12")});
    Mock(QStringLiteral("AddDevice"),
         {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:77"), QStringLiteral("CD34")});
    Mock(QStringLiteral("PairDevice"), {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:66"), 0x1F00});

    ASSERT_EQ(Manager().RadioCount(), 1);
    IBluetoothRadio* pRadio = Manager().Radio(0);
    ASSERT_NE(pRadio, nullptr);
    EXPECT_TRUE(pRadio->IsUsable());
    std::vector<BtAddress> paired;
    ASSERT_EQ(pRadio->PairedDevices(paired), 0);
    EXPECT_EQ(paired, std::vector<BtAddress>{0x112233445566ull}); // the unpaired one is not listed
    EXPECT_EQ(pRadio->RemoteName(0x112233445566ull), "AB12");
}

TEST_F(BlueZStandIn, DiscoversAUnitAndTakesTheNameItGivesLater) {
    Mock(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("noverascope-test")});
    ASSERT_EQ(Manager().RadioCount(), 1);
    IBluetoothRadio* pRadio = Manager().Radio(0);
    std::vector<BtAddress> found;
    bool bStarted = false;
    pRadio->m_fnOnDeviceFound = [&](BtAddress n) { found.push_back(n); };
    pRadio->m_fnOnDiscoveringStarted = [&] { bStarted = true; };
    ASSERT_EQ(pRadio->StartLeDiscovery(10), 0);
    EXPECT_TRUE(bStarted);

    // A unit comes into range without a name; its scan response names it.
    const BtAddress nUnit = 0x0E7C01A2B3C4ull;
    Mock(QStringLiteral("AddDevice"),
         {QStringLiteral("hci0"), QStringLiteral("0E:7C:01:A2:B3:C4"), QString()});
    ASSERT_TRUE(
        WaitFor([&] { return std::find(found.begin(), found.end(), nUnit) != found.end(); }, WAIT_MS));
    EXPECT_EQ(pRadio->RemoteName(nUnit), "");
    UpdateDevice(QStringLiteral("0E:7C:01:A2:B3:C4"),
                 {{QStringLiteral("Name"), QStringLiteral("Unit 7")},
                  {QStringLiteral("RSSI"), QVariant::fromValue<qint16>(-60)}});
    EXPECT_TRUE(WaitFor([&] { return pRadio->RemoteName(nUnit) == "Unit 7"; }, WAIT_MS));
}

TEST_F(BlueZStandIn, AnAdapterThatGoesAwayIsNoLongerUsable) {
    Mock(QStringLiteral("AddAdapter"), {QStringLiteral("hci0"), QStringLiteral("noverascope-test")});
    Mock(QStringLiteral("AddDevice"),
         {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:66"), QStringLiteral("AB12")});
    Mock(QStringLiteral("PairDevice"), {QStringLiteral("hci0"), QStringLiteral("11:22:33:44:55:66"), 0x1F00});
    ASSERT_EQ(Manager().RadioCount(), 1);
    IBluetoothRadio* pRadio = Manager().Radio(0);
    EXPECT_TRUE(pRadio->IsUsable());
    std::vector<BtAddress> paired;
    EXPECT_EQ(pRadio->PairedDevices(paired), 0);
    EXPECT_EQ(paired.size(), 1u);
    // The adapter is unplugged; BlueZ may still hold its device records a moment.
    Mock(QStringLiteral("RemoveAdapter"), {QStringLiteral("hci0")});
    EXPECT_TRUE(WaitFor([&] { return !pRadio->IsUsable(); }, WAIT_MS));
    EXPECT_EQ(pRadio->PairedDevices(paired), BtError::NO_RADIO);
    EXPECT_TRUE(paired.empty());
}

} // namespace
