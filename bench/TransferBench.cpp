// Sending a full capture file over loopback, beside a plain blocking write of
// the same bytes to the same kind of receiver: MB/s of each (min, median and
// max over the repetitions), and for the transfer the longest time the GUI
// thread's event loop went without turning (a 1 ms timer's largest gap).
#include "BenchApp.h"
#include "files/FileTransfer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A full capture: four channels of the store's 12,000,000 samples (the smoke
// run of the test suite sends a small file).
const qint64 FILE_BYTES =
    qEnvironmentVariableIsSet("NOVERASCOPE_BENCH_SMOKE") ? (1 << 20) : 8LL * 12000000 + 64;

// Writes the file on the first call only, into a temporary directory kept until the process exits,
// so every benchmark reads the same bytes. If the open fails, the path is still returned and no
// file is written.
const QString& CaptureFile() {
    static QTemporaryDir dir;
    static const QString strPath = [] {
        const QString str = dir.filePath("full.tka");
        QFile file(str);
        if (file.open(QIODevice::WriteOnly)) {
            std::vector<char> chunk(1 << 20);
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = static_cast<char>(i * 131 + 7);
            // The 1 MiB pattern is written in whole chunks, with the last one cut to FILE_BYTES -
            // n. A full run's 96,000,064 bytes make 91 whole chunks plus 579,648 bytes; the smoke
            // run's file is exactly one chunk.
            for (qint64 n = 0; n < FILE_BYTES; n += static_cast<qint64>(chunk.size()))
                file.write(chunk.data(), std::min<qint64>(static_cast<qint64>(chunk.size()), FILE_BYTES - n));
        }
        return str;
    }();
    return strPath;
}

/// A receiver on its own thread: accepts one connection on 127.0.0.1 and
/// reads until the sender closes.
class CReceiver {
public:
    // The port stays zero from the value-initialised address, so bind lets the system choose a
    // free loopback port, and getsockname reads it back for Port(). The backlog of 1 is enough for
    // the single connection.
    CReceiver() {
        m_nListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_nListen, 1);
        socklen_t n = sizeof addr;
        ::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &n);
        m_nPort = ntohs(addr.sin_port);
        // The thread accepts one connection, then counts bytes until read returns 0, when the
        // sender has closed or shut down writing, or a negative value on error.
        m_thread = std::thread([this] {
            const int fd = ::accept(m_nListen, nullptr, nullptr);
            std::vector<char> buf(1 << 16);
            for (;;) {
                const ssize_t n = ::read(fd, buf.data(), buf.size());
                if (n <= 0) break;
                // m_nBytes is atomic because this thread adds to it while the benchmark thread
                // reads it after Wait().
                m_nBytes += n;
            }
            ::close(fd);
        });
    }
    // Joins only if Wait() has not already done so; either way it blocks until the thread has
    // accepted a connection and seen it end.
    ~CReceiver() {
        if (m_thread.joinable()) m_thread.join();
        ::close(m_nListen);
    }
    int Port() const { return m_nPort; }
    void Wait() { m_thread.join(); }
    std::atomic<long long> m_nBytes{0};

private:
    int m_nListen = -1;
    int m_nPort = 0;
    std::thread m_thread;
};

// Five repetitions (one in the smoke run), with min and max added beside the library's own
// aggregates. Manual time means only the values given to SetIterationTime are counted.
void AddMinMax(benchmark::internal::Benchmark* b) {
    b->Repetitions(qEnvironmentVariableIsSet("NOVERASCOPE_BENCH_SMOKE") ? 1 : 5)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void BM_TransferOverLoopback(benchmark::State& st) {
    GuiApp();
    const QString& strFile = CaptureFile();
    double dLongestStallMs = 0.0;
    for (auto _ : st) {
        CReceiver receiver;
        CFileTransfer transfer;
        QEventLoop loop;
        bool bSent = false;
        // Records whether the outcome was Sent and quits the nested loop, which makes exec() below
        // return.
        transfer.m_fnFinished = [&](const CTransferOutcome& o) {
            bSent = o.eStatus == CTransferOutcome::Sent;
            loop.quit();
        };
        // The event loop's turns, seen by a 1 ms timer.
        QElapsedTimer clock;
        qint64 nLast = 0;
        qint64 nLongest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        // Each timeout takes the time since the previous one. For example, ticks at 1, 2 and 40 ms
        // give a longest gap of 38 ms. Because nLast starts at 0 just after clock.start(), the
        // first gap counts from the start.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 n = clock.nsecsElapsed();
            nLongest = std::max(nLongest, n - nLast);
            nLast = n;
        });
        clock.start();
        tick.start(1);
        transfer.Start(strFile, QStringLiteral("127.0.0.1"), receiver.Port(), false);
        loop.exec();
        // The time is read when the transfer reports it has finished, before the receiver is
        // joined, so the receiver's last reads are not part of it.
        const double dSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        tick.stop();
        receiver.Wait();
        // An iteration counts only if the status was Sent and the receiver got exactly FILE_BYTES.
        if (!bSent || receiver.m_nBytes != FILE_BYTES) st.SkipWithError("the transfer did not complete");
        st.SetIterationTime(dSeconds);
        // Keeps the worst stall over all iterations, in milliseconds.
        dLongestStallMs = std::max(dLongestStallMs, static_cast<double>(nLongest) / 1e6);
    }
    st.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(FILE_BYTES) * st.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
    st.counters["longest_gui_stall_ms"] = dLongestStallMs;
}
BENCHMARK(BM_TransferOverLoopback)->Apply(AddMinMax);

void BM_PlainLoopbackWrite(benchmark::State& st) {
    const QString& strFile = CaptureFile();
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly)) {
        st.SkipWithError("no file");
        return;
    }
    // The whole file is read before the loop, so the timed part is only the connect, the writes
    // and the receiver's drain.
    const QByteArray bytes = file.readAll();
    for (auto _ : st) {
        CReceiver receiver;
        QElapsedTimer clock;
        clock.start();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(receiver.Port()));
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // write may accept fewer bytes than asked, so the loop resumes at n. It stops on 0 or an
        // error.
        for (qsizetype n = 0; n < bytes.size();) {
            const ssize_t k = ::write(fd, bytes.constData() + n, static_cast<std::size_t>(bytes.size() - n));
            if (k <= 0) break;
            n += k;
        }
        ::shutdown(fd, SHUT_WR);
        receiver.Wait();
        ::close(fd);
        st.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (receiver.m_nBytes != bytes.size()) st.SkipWithError("the write did not complete");
    }
    st.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(bytes.size()) * st.iterations() / 1e6,
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoopbackWrite)->Apply(AddMinMax);

} // namespace
