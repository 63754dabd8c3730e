// Sending a capture file over TCP: the chunks, the bytes in flight, every way
// a transfer ends (against a fake connection), then the real socket against a
// receiver in the test on 127.0.0.1 (exact bytes, a slow reader, no
// listener, a receiver that hangs up, one that floods), and the addresses.
#include "files/FileTransfer.h"
#include "TestSupport.h"
#include "platform/testing/FakeTcpLink.h"
#include "resources/StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The fixed seed 12345 gives the same bytes for the same n on every call, and the values span all
// 256 byte values, so any loss or reordering shows in a byte comparison.
QByteArray Pattern(qsizetype n) {
    QByteArray b(n, '\0');
    QRandomGenerator rng(12345);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = static_cast<char>(rng.bounded(256));
    return b;
}

struct CTransferFixture : ::testing::Test {
    // Every transfer started by the fixture reports here: the finish callback stores the outcome,
    // and the progress callback keeps only the latest sent and total counts.
    CTransferFixture() {
        m_transfer.m_fnFinished = [this](const CTransferOutcome& o) { m_outcome = o; };
        m_transfer.m_fnProgress = [this](long long nSent, long long nTotal) {
            m_nProgress = nSent;
            m_nProgressTotal = nTotal;
        };
    }
    // The transfer owns each link it makes; the fixture keeps a raw pointer to the newest one, so
    // m_pFake names the link of the most recent Start.
    void UseFake() {
        m_transfer.m_fnMakeLink = [this] {
            auto p = std::make_unique<CFakeTcpLink>();
            m_pFake = p.get();
            return p;
        };
    }
    // Lets the fake send everything until the transfer closes.
    void DrainFake() {
        for (int n = 0; n < 100000 && m_pFake->m_nPending > 0; ++n)
            m_pFake->FireAllWritten();
    }

    CTestDir m_dir;
    CFileTransfer m_transfer;
    CFakeTcpLink* m_pFake = nullptr;
    std::optional<CTransferOutcome> m_outcome;
    // -1 means the progress callback has not been called.
    long long m_nProgress = -1;
    long long m_nProgressTotal = -1;
};

} // namespace

TEST_F(CTransferFixture, ChunksOf4096AndTheFileInOrder) {
    UseFake();
    const QByteArray bytes = Pattern(10000);
    const QString strFile = m_dir.Write("send.tka", bytes);
    // With false as the last argument the file is left in place after sending, which the final
    // check confirms.
    ASSERT_TRUE(m_transfer.Start(strFile, "192.0.2.7", TRANSFER_PORT, false));
    EXPECT_EQ(m_pFake->m_strHost, QStringLiteral("192.0.2.7"));
    EXPECT_EQ(m_pFake->m_nPort, 8000);
    EXPECT_TRUE(m_pFake->m_written.isEmpty()); // nothing before the connection stands
    m_pFake->FireConnected();
    // 10000 bytes split into chunks of 4096: two full ones and 10000 - 8192 = 1808, all handed
    // over as soon as the connection stands.
    EXPECT_EQ(m_pFake->m_anWrites, (std::vector<long long>{4096, 4096, 1808}));
    EXPECT_EQ(m_pFake->m_nCloses, 0); // not before the bytes went out
    // The close comes only once the fake reports every byte written, and the outcome only once the
    // connection is then reported gone.
    m_pFake->FireAllWritten();
    EXPECT_EQ(m_nProgress, 10000);
    EXPECT_EQ(m_nProgressTotal, 10000);
    EXPECT_EQ(m_pFake->m_nCloses, 1);
    EXPECT_FALSE(m_outcome); // not before the connection is closed
    m_pFake->FireDisconnected();
    ASSERT_TRUE(m_outcome);
    EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Sent);
    EXPECT_EQ(m_outcome->strMessage, QStringLiteral("Transfer finish"));
    EXPECT_EQ(m_pFake->m_written, bytes);
    EXPECT_TRUE(QFileInfo::exists(strFile)); // not asked to remove it
}

TEST_F(CTransferFixture, PartTakenChunksAreReadAgainAndInFlightStaysBounded) {
    UseFake();
    // Limits bytes in flight to three chunks while the fake takes at most 1000 bytes per write, so
    // each chunk goes out in pieces and the rest has to be written again.
    m_transfer.m_nMaxInFlight = 3 * TRANSFER_CHUNK_SIZE;
    const QByteArray bytes = Pattern(100000);
    // true as the last argument asks for the file to be removed once sent, checked at the end.
    ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", bytes), "receiver.example", 9000, true));
    m_pFake->m_nTakeAtMost = 1000;
    m_pFake->FireConnected();
    long long nMaxPending = 0;
    // Records the largest pending count before each round, then lets the fake report everything
    // written, until nothing is pending.
    while (m_pFake->m_nPending > 0) {
        nMaxPending = std::max(nMaxPending, m_pFake->m_nPending);
        m_pFake->FireAllWritten();
    }
    EXPECT_LE(nMaxPending, 3 * TRANSFER_CHUNK_SIZE);
    for (long long n : m_pFake->m_anWrites)
        EXPECT_LE(n, 1000);
    m_pFake->FireDisconnected();
    ASSERT_TRUE(m_outcome);
    EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Sent);
    EXPECT_EQ(m_pFake->m_written, bytes); // every byte once, in order
    EXPECT_FALSE(QFileInfo::exists(m_dir.File("send.tka")));
}

TEST_F(CTransferFixture, EveryOtherEndNamesItsReasonAndTheAddress) {
    enum EHow { Refused, NoAnswer, HangUpMidway, ErrorMidway, Stall, WriteFails, Cancel, NoSource };
    struct CCase {
        EHow eHow;
        CTransferOutcome::EStatus eStatus;
        QString strStart; // the message begins so; empty: no message
    };
    // Each case drives the fake to one way of ending, with the status expected and the text the
    // message must begin with; Refused and NoAnswer both expect FileMsg::TransferTimeOut.
    const CCase cases[] = {
        {Refused, CTransferOutcome::Failed, FileMsg::TransferTimeOut},
        {NoAnswer, CTransferOutcome::Failed, FileMsg::TransferTimeOut},
        {HangUpMidway, CTransferOutcome::Failed, "The capture was not sent to 10.1.2.3"},
        {ErrorMidway, CTransferOutcome::Failed, "The capture was not sent to 10.1.2.3"},
        {Stall, CTransferOutcome::Failed, "The capture was not sent to 10.1.2.3"},
        {WriteFails, CTransferOutcome::Failed, "The capture was not sent to 10.1.2.3"},
        {Cancel, CTransferOutcome::Cancelled, QString()},
        {NoSource, CTransferOutcome::Failed, FileMsg::TransferSourceError},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.eHow));
        // Each case resets the outcome and the link pointer, so nothing of the previous case
        // reaches the checks, and m_pFake stays null if no link is made.
        m_outcome.reset();
        m_pFake = nullptr;
        UseFake();
        // Timeouts of 20 ms let NoAnswer and Stall end quickly; one chunk in flight keeps most of
        // the 50000 bytes unsent when a case ends midway.
        m_transfer.m_nConnectTimeoutMs = 20;
        m_transfer.m_nStallTimeoutMs = 20;
        m_transfer.m_nMaxInFlight = TRANSFER_CHUNK_SIZE;
        // NoSource passes a path that was never written, so the transfer has no file to read.
        const QString strFile =
            c.eHow == NoSource ? m_dir.File("none.tka") : m_dir.Write("s.tka", Pattern(50000));
        ASSERT_TRUE(m_transfer.Start(strFile, "10.1.2.3", TRANSFER_PORT, true));
        if (c.eHow == Refused) m_pFake->FireError("Connection refused");
        // Every case but Refused, NoAnswer and NoSource gets a connection; WriteFails makes the
        // fake fail writes before it connects and gets no written report, and Stall gets nothing
        // more, so it ends on the stall timeout.
        if (c.eHow != Refused && c.eHow != NoAnswer && c.eHow != NoSource) {
            m_pFake->m_bFailWrites = c.eHow == WriteFails;
            m_pFake->FireConnected();
            if (c.eHow != WriteFails) m_pFake->FireAllWritten();
        }
        if (c.eHow == HangUpMidway) m_pFake->FireDisconnected();
        if (c.eHow == ErrorMidway) m_pFake->FireError("Connection reset by peer");
        if (c.eHow == Cancel) m_transfer.Cancel();
        // NoAnswer and Stall end only when a 20 ms timer fires, so the outcome is awaited rather
        // than read at once.
        ASSERT_TRUE(WaitFor([this] { return m_outcome.has_value(); }));
        EXPECT_EQ(m_outcome->eStatus, c.eStatus);
        if (c.strStart.isEmpty()) {
            EXPECT_TRUE(m_outcome->strMessage.isEmpty());
        } else {
            EXPECT_TRUE(m_outcome->strMessage.startsWith(c.strStart)) << m_outcome->strMessage.toStdString();
            // The message names the file for NoSource and the address for every other failure.
            EXPECT_TRUE(m_outcome->strMessage.contains(c.eHow == NoSource ? strFile : "10.1.2.3"));
        }
        EXPECT_NE(m_outcome->strMessage, FileMsg::TransferFinish);
        if (c.eHow != NoSource) {
            // Each case that got a link expects it aborted exactly once.
            EXPECT_EQ(m_pFake->m_nAborts, 1);
        }
        EXPECT_FALSE(m_transfer.IsRunning());
        EXPECT_FALSE(QFileInfo::exists(strFile)); // the file to send goes whatever happened
        // Late events of the ended connection change nothing.
        if (m_pFake && c.eHow != NoSource) {
            m_pFake->FireAllWritten();
            m_pFake->FireDisconnected();
        }
        EXPECT_EQ(m_outcome->eStatus, c.eStatus);
    }
}

TEST_F(CTransferFixture, AStallIsNoProgressAtTheReceiverNotTimeSinceTheLastWrite) {
    // Every byte has gone out to the system at once; the receiver then takes
    // them slowly. Its acknowledgements, or its window opening as it reads
    // what it already holds, keep the transfer alive far beyond the stall
    // time; a receiver that does neither ends it.
    enum EReceiver { Acknowledges, OpensItsWindow, DoesNothing };
    for (EReceiver eReceiver : {Acknowledges, OpensItsWindow, DoesNothing}) {
        SCOPED_TRACE(static_cast<int>(eReceiver));
        m_outcome.reset();
        UseFake();
        // A stall time of 1 s, progress polled every 20 ms, and room for all 60000 bytes in
        // flight, so everything is handed over and the close comes at once.
        m_transfer.m_nStallTimeoutMs = 1000;
        m_transfer.m_nProgressPollMs = 20;
        m_transfer.m_nMaxInFlight = 64 * TRANSFER_CHUNK_SIZE;
        const QByteArray bytes = Pattern(60000);
        ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", bytes), "10.1.2.3", TRANSFER_PORT, false));
        m_pFake->FireConnected();
        // Acknowledges starts with all 60000 bytes unacknowledged and a fixed window of 65536;
        // OpensItsWindow starts with nothing unacknowledged and a window of 0; DoesNothing keeps 0
        // and 65536 throughout.
        m_pFake->m_nUnacknowledged = eReceiver == Acknowledges ? bytes.size() : 0;
        m_pFake->m_nWindow = eReceiver == OpensItsWindow ? 0 : 65536;
        m_pFake->FireAllWritten();
        ASSERT_EQ(m_pFake->m_nCloses, 1);
        // 2.5 s of a slow receiver, a step every 50 ms.
        QTimer slow;
        int nSteps = 0;
        QObject::connect(&slow, &QTimer::timeout, [&] {
            if (m_outcome) return;
            ++nSteps;
            // 60000 - 1200 * nSteps reaches 0 at step 50, 2.5 s in, so acknowledgements keep
            // arriving well past the 1 s stall time; the window instead grows by 1200 per step.
            if (eReceiver == Acknowledges) m_pFake->m_nUnacknowledged = std::max(0, 60000 - 1200 * nSteps);
            if (eReceiver == OpensItsWindow) m_pFake->m_nWindow = 1200 * nSteps;
            // Step 50 ends both progressing receivers with a disconnect; DoesNothing never
            // disconnects and must fail first.
            if (nSteps == 50 && eReceiver != DoesNothing) m_pFake->FireDisconnected();
        });
        slow.start(50);
        ASSERT_TRUE(WaitFor([this] { return m_outcome.has_value(); }, 20000));
        if (eReceiver == DoesNothing) {
            EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Failed);
            EXPECT_EQ(m_outcome->strMessage, "The capture was not sent to 10.1.2.3: the receiver did not "
                                             "close the connection within 1 s.");
            // The 1 s stall time ends it before step 50, which would come at 2.5 s.
            EXPECT_LT(nSteps, 50);
            continue;
        }
        EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Sent) << m_outcome->strMessage.toStdString();
        EXPECT_EQ(m_outcome->strMessage, FileMsg::TransferFinish);
        EXPECT_EQ(nSteps, 50);
        EXPECT_EQ(m_nProgress, 60000);
    }
}

TEST_F(CTransferFixture, ProgressIsWhatTheReceiverAcknowledged) {
    UseFake();
    m_transfer.m_nProgressPollMs = 10;
    const QByteArray bytes = Pattern(5316);
    ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", bytes), "10.1.2.3", TRANSFER_PORT, false));
    m_pFake->FireConnected();
    // The whole file fits into the system's buffers; the receiver has 100 bytes of it.
    m_pFake->m_nUnacknowledged = 5216;
    m_pFake->FireAllWritten();
    EXPECT_EQ(m_nProgress, 100);
    // With 316 left unacknowledged, the next poll must report 5316 - 316 = 5000.
    m_pFake->m_nUnacknowledged = 316;
    ASSERT_TRUE(WaitFor([this] { return m_nProgress == 5000; }));
    // A reset after our end was shut: not sent.
    m_pFake->FireError("the receiver closed the connection before it had taken the whole file");
    ASSERT_TRUE(m_outcome);
    EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Failed);
    EXPECT_EQ(m_outcome->strMessage,
              "The capture was not sent to 10.1.2.3: the receiver closed the connection "
              "before it had taken the whole file.");
}

// --- The real socket ---------------------------------------------------------------------------

namespace {

/// A receiver on 127.0.0.1: takes every byte until the connection closes.
class CTestReceiver {
public:
    // Plain reads whatever arrives; Slow reads 4096 bytes every 1 ms tick from a read buffer
    // capped at 4096; HangUp aborts once it holds 20000 bytes; Flood reads like Plain and also
    // writes back to the sender.
    enum EKind { Plain, Slow, HangUp, Flood };
    explicit CTestReceiver(EKind eKind) : m_eKind(eKind) {
        // Port 0 lets the system choose a free port, which Port() then reports.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Tick(); });
    }
    int Port() const { return m_server.serverPort(); }
    QByteArray m_received;
    bool m_bClosed = false;

private:
    void Accept() {
        m_pSocket = m_server.nextPendingConnection();
        // Slow gets no readyRead handler, so only Tick reads; with the buffer capped, unread bytes
        // stay in the system's buffers and the sender has to wait.
        if (m_eKind == Slow) {
            // Reads a little now and then, so the sender has to wait.
            m_pSocket->setReadBufferSize(4096);
            m_tick.start(1);
        } else {
            QObject::connect(m_pSocket, &QTcpSocket::readyRead, [this] { Read(); });
        }
        // A 0 ms timer fires whenever the event loop is idle, so Flood keeps writing while the
        // transfer runs.
        if (m_eKind == Flood) {
            m_tick.start(0);
        }
        // On disconnect the timer stops and what is left is read before m_bClosed is set, so the
        // wait sees the receiver closed only with every byte counted.
        QObject::connect(m_pSocket, &QTcpSocket::disconnected, [this] {
            m_tick.stop();
            Read();
            m_bClosed = true;
        });
    }
    void Read() {
        if (!m_pSocket || !m_pSocket->isOpen()) return;
        m_received += m_pSocket->readAll();
        // m_bClosed is set before the abort, so later reads do not abort again and the test's wait
        // sees the receiver as closed.
        if (m_eKind == HangUp && m_received.size() >= 20000 && !m_bClosed) {
            m_bClosed = true;
            m_pSocket->abort();
        }
    }
    void Tick() {
        if (!m_pSocket || m_bClosed || !m_pSocket->isOpen()) return;
        if (m_eKind == Slow) m_received += m_pSocket->read(4096);
        // Writes 64 KiB only while less than 1 MiB is queued, so the socket never holds more than
        // 1 MiB plus one write unsent.
        if (m_eKind == Flood && m_pSocket->bytesToWrite() < (1 << 20))
            m_pSocket->write(QByteArray(1 << 16, 'x'));
    }

    EKind m_eKind;
    QTcpServer m_server;
    QTcpSocket* m_pSocket = nullptr;
    QTimer m_tick;
};

} // namespace

TEST_F(CTransferFixture, ToAReceiverOnThisComputer) {
    struct CCase {
        CTestReceiver::EKind eKind;
        qsizetype nBytes;
        CTransferOutcome::EStatus eStatus;
    };
    // A plain 300000 bytes, an empty file that must still count as sent, a slow reader, a receiver
    // that floods the sender, and 48 << 20 = 50331648 bytes to one that aborts after 20000, far
    // too early for the whole file.
    const CCase cases[] = {
        {CTestReceiver::Plain, 300000, CTransferOutcome::Sent},
        {CTestReceiver::Plain, 0, CTransferOutcome::Sent},
        {CTestReceiver::Slow, 600000, CTransferOutcome::Sent},
        {CTestReceiver::Flood, 2000000, CTransferOutcome::Sent},
        {CTestReceiver::HangUp, 48 << 20, CTransferOutcome::Failed},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.eKind));
        m_outcome.reset();
        // A fresh receiver for each case, destroyed at the end of the iteration.
        CTestReceiver receiver(c.eKind);
        const QByteArray bytes = Pattern(c.nBytes);
        ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", bytes), "127.0.0.1", receiver.Port(), false));
        // Waits up to 60 s for both the outcome and the receiver's side to close, so the received
        // bytes are complete before they are compared.
        ASSERT_TRUE(WaitFor([&] { return m_outcome.has_value() && receiver.m_bClosed; }, 60000));
        EXPECT_EQ(m_outcome->eStatus, c.eStatus) << m_outcome->strMessage.toStdString();
        if (c.eStatus == CTransferOutcome::Sent) {
            EXPECT_EQ(m_outcome->strMessage, FileMsg::TransferFinish);
            EXPECT_EQ(receiver.m_received.size(), bytes.size());
            EXPECT_TRUE(receiver.m_received == bytes);
        } else {
            EXPECT_TRUE(m_outcome->strMessage.startsWith("The capture was not sent to 127.0.0.1"))
                << m_outcome->strMessage.toStdString();
        }
    }
}

TEST_F(CTransferFixture, NobodyListening) {
    // The server takes a free port and is destroyed at the end of the block, so nothing listens
    // there when the transfer connects.
    int nPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        nPort = server.serverPort();
    }
    ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", Pattern(5000)), "127.0.0.1", nPort, false));
    ASSERT_TRUE(WaitFor([this] { return m_outcome.has_value(); }));
    EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Failed);
    // The message is FileMsg::TransferTimeOut, a newline, then the address.
    EXPECT_TRUE(m_outcome->strMessage.startsWith(FileMsg::TransferTimeOut + "\n127.0.0.1"))
        << m_outcome->strMessage.toStdString();
}

namespace {

/// A receiver on 127.0.0.1 on plain sockets, in a thread of its own: it
/// reads nReadBeforeClose bytes (all, when -1) in pieces of nPiece with a
/// pause after each, then closes. Closing with bytes unread resets the
/// connection, as any program that stops reading and closes does.
class CRawReceiver {
public:
    CRawReceiver(long long nReadBeforeClose, int nPiece, int nPauseMs, int nReceiveBuffer = 0)
        : m_nReadBeforeClose(nReadBeforeClose), m_nPiece(nPiece), m_nPauseMs(nPauseMs) {
        m_fdListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_GE(m_fdListen, 0);
        // A positive nReceiveBuffer sets SO_RCVBUF on the listening socket before bind; 0 leaves
        // the system's size.
        if (nReceiveBuffer > 0)
            ::setsockopt(m_fdListen, SOL_SOCKET, SO_RCVBUF, &nReceiveBuffer, sizeof nReceiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // Loopback with port 0: the system picks the port, and getsockname reads it back into
        // m_nPort.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fdListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(m_fdListen, 1), 0);
        socklen_t nLength = sizeof addr;
        ::getsockname(m_fdListen, reinterpret_cast<sockaddr*>(&addr), &nLength);
        m_nPort = ntohs(addr.sin_port);
        // The thread starts last, once every member Run reads has its value.
        m_thread = std::thread([this] { Run(); });
    }
    // Run checks m_bStop at least once per 100 ms poll or 1 s receive timeout, so join returns
    // soon after, plus any pause under way.
    ~CRawReceiver() {
        m_bStop = true;
        m_thread.join();
        ::close(m_fdListen);
    }
    int Port() const { return m_nPort; }
    bool Done() const { return m_bDone; }
    /// What was read, and whether the sender's end of file was seen (after Done).
    QByteArray m_received;
    bool m_bSawEnd = false;

private:
    void Run() {
        pollfd p{m_fdListen, POLLIN, 0};
        // At most 60 s for the sender to connect.
        for (int n = 0; n < 600 && !m_bStop && ::poll(&p, 1, 100) == 0; ++n) {
        }
        // When stopped there is no accept; fd stays -1 and Run only marks itself done.
        const int fd = m_bStop ? -1 : ::accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            // A 1 s receive timeout makes recv return EAGAIN regularly, so the loop rechecks
            // m_bStop and the deadline while the sender is silent.
            timeval tv{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::vector<char> buf(static_cast<std::size_t>(m_nPiece));
            // At most a minute of reading.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!m_bStop && std::chrono::steady_clock::now() < end) {
                long long nWant = m_nPiece;
                // With a limit, nWant shrinks to what is left: a limit of 100 with pieces of 4096
                // reads 100, then nWant is 0 and the loop ends with the socket still holding
                // unread bytes.
                if (m_nReadBeforeClose >= 0) nWant = std::min(nWant, m_nReadBeforeClose - m_received.size());
                if (nWant <= 0) break;
                const ssize_t n = ::recv(fd, buf.data(), static_cast<std::size_t>(nWant), 0);
                // 0 from recv is the sender's orderly end of file.
                if (n == 0) {
                    m_bSawEnd = true;
                    break;
                }
                if (n < 0) {
                    // A timeout or an interrupted call only retries; any other error ends reading.
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
                    break;
                }
                m_received.append(buf.data(), n);
                if (m_nPauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_nPauseMs));
            }
            ::close(fd);
        }
        // Set last: the test reads m_received and m_bSawEnd only after Done() is true, and the
        // atomic store orders those writes before it.
        m_bDone = true;
    }

    long long m_nReadBeforeClose;
    int m_nPiece;
    int m_nPauseMs;
    int m_fdListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDone{false};
    std::thread m_thread;
};

} // namespace

TEST_F(CTransferFixture, AReceiverThatClosesEarlyNeverGetsTransferFinish) {
    struct CCase {
        qsizetype nBytes;
        long long nRead; // what the receiver reads before it closes
    };
    // From a file that fits whole into the socket buffers to one that does not.
    const CCase cases[] = {
        {101, 100}, {5316, 100}, {5316, 0}, {65536, 100}, {300000, 299999}, {1 << 20, 100}, {8 << 20, 4096},
    };
    for (const CCase& c : cases) {
        for (int nRun = 0; nRun < 3; ++nRun) {
            SCOPED_TRACE(QStringLiteral("%1 bytes, %2 read, run %3")
                             .arg(c.nBytes)
                             .arg(c.nRead)
                             .arg(nRun)
                             .toStdString());
            m_outcome.reset();
            // Pieces of 4096 bytes with no pause.
            CRawReceiver receiver(c.nRead, 4096, 0);
            ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", Pattern(c.nBytes)), "127.0.0.1",
                                         receiver.Port(), false));
            ASSERT_TRUE(WaitFor([&] { return m_outcome.has_value() && receiver.Done(); }, 60000));
            EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Failed) << m_outcome->strMessage.toStdString();
            EXPECT_NE(m_outcome->strMessage, FileMsg::TransferFinish);
            EXPECT_TRUE(m_outcome->strMessage.startsWith("The capture was not sent to 127.0.0.1: "))
                << m_outcome->strMessage.toStdString();
        }
    }
}

TEST_F(CTransferFixture, ASlowReceiverThatReadsEverythingGetsTransferFinish) {
    // About 80 KiB/s, and a stall time of 3 s: the system's buffers hold
    // more than 3 s worth, so the last bytes take longer than that to drain
    // after the sender has handed over everything.
    m_transfer.m_nStallTimeoutMs = 3000;
    // Pieces of 4096 bytes with a 50 ms pause give 4096 * 20 = 81920 bytes a second, so 480390
    // bytes take about 5.9 s, well beyond the 3 s stall time.
    for (const qsizetype nBytes : {qsizetype(5316), qsizetype(480390)}) {
        SCOPED_TRACE(nBytes);
        m_outcome.reset();
        // -1 reads everything, up to the sender's end of file.
        CRawReceiver receiver(-1, 4096, 50);
        const QByteArray bytes = Pattern(nBytes);
        ASSERT_TRUE(m_transfer.Start(m_dir.Write("send.tka", bytes), "127.0.0.1", receiver.Port(), false));
        ASSERT_TRUE(WaitFor([&] { return m_outcome.has_value() && receiver.Done(); }, 60000));
        EXPECT_EQ(m_outcome->eStatus, CTransferOutcome::Sent) << m_outcome->strMessage.toStdString();
        EXPECT_EQ(m_outcome->strMessage, FileMsg::TransferFinish);
        EXPECT_TRUE(receiver.m_bSawEnd);
        EXPECT_TRUE(receiver.m_received == bytes);
        // Progress ends at the full byte count.
        EXPECT_EQ(m_nProgress, nBytes);
    }
}

TEST(ServerAddress, WhatCountsAsAnAddress) {
    struct CCase {
        QString str;
        bool bValid;
    };
    // Of the two long names, the first is 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters and
    // passes, the second 254 and fails; a single label of 64 characters fails too.
    const CCase cases[] = {
        {"192.168.1.20", true},
        {"127.0.0.1", true},
        {"::1", true},
        {"fe80::1:2", true},
        {"2001:db8::7", true},
        {"receiver", true},
        {"lab-pc.school.example", true},
        {"lab-pc.school.example.", true},
        {QString(63, 'a') + "." + QString(63, 'b') + "." + QString(63, 'c') + "." + QString(61, 'd'), true},
        {QString(63, 'a') + "." + QString(63, 'b') + "." + QString(63, 'c') + "." + QString(62, 'd'), false},
        {QString(64, 'a'), false},
        {"", false},
        {" 192.168.1.20", false},
        {"192.168.1.300", false},
        {"10.0.0", false},
        {"255.255.255.255", false},
        {"0.0.0.0", false},
        {"-pc", false},
        {"pc-", false},
        {"a..b", false},
        {"lab pc", false},
        {"lab_pc", false},
        {"http://lab", false},
        {"lab:8000", false},
        {"fe80::1%eth0", false},
        {"10.0.0.0/8", false},
        {QStringLiteral("läb"), false},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(IsValidServerAddress(c.str), c.bValid) << c.str.toStdString();
}
