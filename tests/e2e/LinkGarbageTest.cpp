// Garbage on the serial link: the program starts as main starts it, with its
// own notifier, on a pseudo-terminal whose other end the test writes: random
// bytes, and identity replies whose LEN is wrong. Nothing is taken from them
// (no version check, no folder reload, no identification), the link is said
// to be unusable once, no message box stands twice at once, and a good reply
// after the garbage is understood.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "TestSupport.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/ui/QtNotifier.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

/// An identity reply (24 payload bytes) with the given LEN byte; 25 is right.
Bytes IdentityReply(int nLen, std::array<unsigned char, 8> pairs, int nVersion, int nType = 2) {
    Bytes f = {0xAA, static_cast<unsigned char>(nLen), 0x06};
    Bytes payload(24, 0);
    std::copy(pairs.begin(), pairs.end(), payload.begin());
    payload[15] = 4;
    payload[17] = static_cast<unsigned char>(nVersion);
    payload[18] = static_cast<unsigned char>(nType);
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0x55);
    return f;
}

/// Random bytes with identity replies of a wrong LEN among them: each would
/// report another table version (one of an older folder that is not
/// installed, one not supported) and sensors the catalogue does not know.
Bytes Garbage(unsigned nSeed) {
    std::mt19937 rng(nSeed);
    Bytes bytes;
    const int kLens[] = {24, 26, 21, 30, 60, 24, 26, 255};
    const int kVersions[] = {48, 60, 99, 50, 48, 60, 45, 53};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 6000; ++k)
            bytes.push_back(static_cast<unsigned char>(rng()));
        const Bytes f = IdentityReply(kLens[i], {3, 250, 31, 7, 2, 199, 4, 4}, kVersions[i]);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    for (int k = 0; k < 6000; ++k)
        bytes.push_back(static_cast<unsigned char>(rng()));
    return bytes;
}

/// Records every message box that opens, and whether one opened while a box
/// with the same text was still open.
class CBoxWatch : public QObject {
public:
    CBoxWatch() { qApp->installEventFilter(this); }
    ~CBoxWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        auto* pBox = qobject_cast<QMessageBox*>(pObject);
        if (!pBox) return false;
        if (pEvent->type() == QEvent::Show) {
            m_astrShown << pBox->text();
            if (m_anOpen[pBox->text()]++ > 0) m_astrTwiceOpen << pBox->text();
        } else if (pEvent->type() == QEvent::Hide) {
            --m_anOpen[pBox->text()];
        }
        return false;
    }
    QStringList m_astrShown;
    QStringList m_astrTwiceOpen;
    std::map<QString, int> m_anOpen;
};

class LinkGarbage : public ::testing::Test {
protected:
    LinkGarbage() {
        char szName[256] = {};
        if (::openpty(&m_nMaster, &m_nSlave, szName, nullptr, nullptr) == 0) m_strSlave = szName;
        m_pPort = std::make_unique<CPortOverride>(m_strSlave);
    }
    ~LinkGarbage() override {
        m_driver.stop();
        m_pApp.reset();
        if (m_nMaster >= 0) ::close(m_nMaster);
        if (m_nSlave >= 0) ::close(m_nSlave);
    }

    /// Writes the bytes to the link from a thread of its own (as a device
    /// would, whatever the program does meanwhile), taking in what the
    /// program sends so that its writes never wait.
    void Send(const Bytes& bytes) {
        std::thread writer([this, &bytes] {
            std::size_t nDone = 0;
            unsigned char abIn[256];
            while (nDone < bytes.size()) {
                const std::size_t n = std::min<std::size_t>(1024, bytes.size() - nDone);
                const ssize_t nWritten = ::write(m_nMaster, bytes.data() + nDone, n);
                if (nWritten > 0) nDone += static_cast<std::size_t>(nWritten);
                pollfd pfd{m_nMaster, POLLIN, 0};
                while (::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) && ::read(m_nMaster, abIn, sizeof abIn) > 0) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        writer.join();
    }

    /// Sends the bytes, then a good identity reply (the default set's table,
    /// no sensors), and runs the program until the reply has been
    /// understood. Message boxes stay open until then, as when nobody
    /// answers them; then each is answered.
    bool SendAndSettle(const Bytes& bytes) {
        CHostView& v = *m_pView;
        v.m_nDeviceUvfVersion = 0;
        Bytes all = bytes;
        const Bytes good = IdentityReply(25, {}, UVF_FOLDER_DEFAULT);
        all.insert(all.end(), good.begin(), good.end());
        Send(all);
        bool bSettled = false;
        QElapsedTimer bound;
        bound.start();
        m_fnTick = [&] {
            // The bound only keeps a failing run from waiting for ever.
            bSettled = bSettled || (v.m_nDeviceUvfVersion == UVF_FOLDER_DEFAULT && v.m_bIdentifyPending);
            if (!bSettled && bound.elapsed() < 20000) return;
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) pBox->accept();
        };
        WaitFor([&] { return bSettled && !QApplication::activeModalWidget(); }, 30000);
        RunEventsFor(300); // what the last bytes posted
        WaitFor([&] { return !QApplication::activeModalWidget(); }, 30000);
        m_fnTick = nullptr;
        return bSettled;
    }

    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Staged};
    int m_nMaster = -1, m_nSlave = -1;
    QString m_strSlave;
    std::unique_ptr<CPortOverride> m_pPort;
    CQtNotifier m_notifier;
    CScopedNotifier m_scoped{&m_notifier};
    CBoxWatch m_watch;
    std::function<void()> m_fnTick;
    QTimer m_driver;
    std::unique_ptr<CHostApp> m_pApp;
    CHostView* m_pView = nullptr;
};

} // namespace

TEST_F(LinkGarbage, GarbageIsReportedOnceAndActsOnNothing) {
    ASSERT_FALSE(m_strSlave.isEmpty());
    QObject::connect(&m_driver, &QTimer::timeout, [this] {
        if (m_fnTick) m_fnTick();
    });
    m_driver.start(20);
    m_pApp = std::make_unique<CHostApp>();
    m_pApp->m_nStoreCapacity = 1 << 16;
    ASSERT_TRUE(m_pApp->InitInstance({}));
    m_pView = m_pApp->ActiveView();
    ASSERT_NE(m_pView, nullptr);
    CHostView& v = *m_pView;
    ASSERT_EQ(v.m_bDisconnected, 0) << "the program did not open the pseudo-terminal";
    ASSERT_TRUE(m_watch.m_astrShown.isEmpty()) << m_watch.m_astrShown.join(" | ").toStdString();

    ASSERT_TRUE(SendAndSettle(Garbage(36u)));
    EXPECT_EQ(m_watch.m_astrShown, QStringList{Msg::LinkUnusable});
    EXPECT_TRUE(m_watch.m_astrTwiceOpen.isEmpty()) << m_watch.m_astrTwiceOpen.join(" | ").toStdString();
    // Nothing was taken from the garbage: the default folder stays loaded,
    // no upload is wanted, no channel has a sensor.
    EXPECT_EQ(v.m_nUvfFolderVersion, UVF_FOLDER_DEFAULT);
    EXPECT_EQ(v.m_nUvfUploadState.load(), 0);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(v.m_anDeviceSensorId[ch].load(), 0) << ch;
        EXPECT_EQ(v.m_abChannelOn[ch], 0) << ch;
    }

    // The link goes on sending garbage: it has been said once for this connection.
    ASSERT_TRUE(SendAndSettle(Garbage(37u)));
    EXPECT_EQ(m_watch.m_astrShown, QStringList{Msg::LinkUnusable});
    EXPECT_EQ(v.m_nUvfFolderVersion, UVF_FOLDER_DEFAULT);
}
