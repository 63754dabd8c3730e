// noverascope-emulator: plays the interface device on a pseudo-terminal, so
// that the program (pointed at the port through NOVERASCOPE_SERIAL_PORT) can
// be run and tested without the hardware.
//
// It prints the port's path on stdout (and writes it to --port-file), then
// answers the host's frames until it is ended with SIGINT or SIGTERM. SIGUSR1
// unplugs it: the port closes and, after the replug delay, a new one opens
// and its path is printed again (--link keeps one fixed name pointing at the
// current port).
#include "EmulatedDevice.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Set from the SIGINT and SIGTERM handler and read by the main loop and by SleepInterruptibly;
// volatile sig_atomic_t lets a write made in the handler be seen by the interrupted code.
volatile std::sig_atomic_t g_bStop = 0;
// Set by SIGUSR1 and cleared by the main loop when it acts on it, so signals that arrive before
// the loop gets round to it count as one unplug.
volatile std::sig_atomic_t g_bUnplug = 0;

// The handlers only store a flag, since nothing else here is safe to do inside a signal handler;
// the loop does the work.
void OnStopSignal(int) {
    g_bStop = 1;
}
void OnUnplugSignal(int) {
    g_bUnplug = 1;
}

// The parsed command line. The device member goes to CEmulatedDevice as it stands; the other
// fields only drive main's unplug and replug logic.
struct COptions {
    emu::CDeviceConfig device;
    double dUnplugAfter = -1; // seconds after start; < 0: never
    long nUnplugAtSample = -1; // < 0: never
    // Consumed in order: main keeps a count of the cuts done so far and compares against the entry
    // at that index, so a capture beyond the list is never cut.
    std::vector<long> anUnplugInStream; // per capture, from the first
    double dReplugAfter = 2;
    // The sensors of each replug in turn (later replugs keep the last set);
    // none: the sensors do not change at a replug.
    std::vector<std::array<emu::CSensorSlot, 4>> aReplugSensors;
    std::string strLogFile;
    std::string strPortFile;
    std::string strLink;
};

void Usage(std::FILE* pOut) {
    std::fputs(
        "usage: noverascope-emulator [options]\n"
        "  --sensor CH:GROUP:ID[:16]   sensor reported on channel CH (1-4): device group (from 0) and id;\n"
        "                              16 makes the channel send 16-bit counts (else 12-bit)\n"
        "  --wave CH:sine|ramp|square|const[:AMPLITUDE[:PERIOD_SAMPLES[:OFFSET]]]\n"
        "                              counts of channel CH (default sine:1000:100:2048); a cart\n"
        "                              channel sends the next samples, one per quantity asked for\n"
        "  --unplug-after SECONDS      unplug once, this long after the start\n"
        "  --unplug-at-sample N        end every capture's stream once N samples a channel are\n"
        "                              queued (whole frames); the first time, unplug once they\n"
        "                              are written and the line has been quiet for half a second\n"
        "  --unplug-in-stream N[,N...] unplug in the middle of a capture's stream (the first N for\n"
        "                              the first capture, and so on), at once when the frame that\n"
        "                              brings its samples a channel to N or more is written:\n"
        "                              what the host has not read yet is lost with the port\n"
        "  --replug-after SECONDS      delay before an unplugged device comes back (default 2)\n"
        "  --replug-sensor CH:GROUP:ID[:16]\n"
        "                              after an unplug the device comes back with the sensors of\n"
        "                              these options (as --sensor); the other channels report none\n"
        "  --next-replug               the --replug-sensor options after it give the sensors of the\n"
        "                              next replug (each replug takes the next set, later ones the last)\n"
        "  --battery-low               report low batteries after every identity reply\n"
        "  --no-ack                    never acknowledge the set-up frame\n"
        "  --clock-scale F             run the sample clock F times faster\n"
        "  --uvf-version V             sensor-table version in the identity reply (default 54)\n"
        "  --device-type T             device type in the identity reply (default 0)\n"
        "  --single-sensor-reply MV    after the first identity reply, send one single-sensor reply\n"
        "                              (command 38) with the id-resistor voltage MV, answer nothing\n"
        "                              more and unplug once it is written and the line has been\n"
        "                              quiet for half a second\n"
        "  --log FILE                  log received frames in hex, the samples of every data\n"
        "                              frame queued and the result of every write\n"
        "  --port-file FILE            write the port's path to FILE\n"
        "  --link PATH                 keep a symbolic link PATH to the current port\n"
        "SIGUSR1 unplugs the device now.\n",
        pOut);
}

// Only a string that converts in full is accepted. "1.5" passes, "1.5s" and "" fail, and overflow
// is caught through errno. d is written even when the result is false.
bool ParseDouble(const std::string& s, double& d) {
    char* pEnd = nullptr;
    errno = 0;
    d = std::strtod(s.c_str(), &pEnd);
    return !s.empty() && errno == 0 && pEnd != nullptr && *pEnd == '\0';
}

// Base 0 lets strtol read C prefixes: "0x10" gives 16 and "010" gives 8. The same whole-string and
// errno checks as ParseDouble apply.
bool ParseLong(const std::string& s, long& n) {
    char* pEnd = nullptr;
    errno = 0;
    n = std::strtol(s.c_str(), &pEnd, 0);
    return !s.empty() && errno == 0 && pEnd != nullptr && *pEnd == '\0';
}

// Always returns at least one part, keeping empty fields: "" gives {""} and "1::3" gives {"1", "",
// "3"}. The last substr gets npos - nStart as its length, which substr clamps to the end of the
// string.
std::vector<std::string> Split(const std::string& s, char cSeparator = ':') {
    std::vector<std::string> parts;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nColon = s.find(cSeparator, nStart);
        parts.push_back(s.substr(nStart, nColon - nStart));
        if (nColon == std::string::npos) return parts;
        nStart = nColon + 1;
    }
}

// Maps the user's channel number 1 to 4 onto array index 0 to 3, so "3" gives index 2.
bool ParseChannel(const std::string& s, std::size_t& nChannel) {
    long n = 0;
    if (!ParseLong(s, n) || n < 1 || n > 4) return false;
    nChannel = static_cast<std::size_t>(n - 1);
    return true;
}

// Takes CH:GROUP:ID with an optional fourth field that must be exactly "16". For example,
// "2:3:17:16" fills aSensor[1] with a present sensor of group 3 and id 17 that sends 16-bit
// counts. The slot is written only when every field is valid.
bool ParseSensor(const std::string& strArg, emu::CDeviceConfig& config) {
    const auto parts = Split(strArg);
    std::size_t ch = 0;
    long nGroup = 0, nId = 0;
    if (parts.size() < 3 || parts.size() > 4 || !ParseChannel(parts[0], ch) || !ParseLong(parts[1], nGroup) ||
        !ParseLong(parts[2], nId) || nGroup < 0 || nGroup > 254 || nId < 0 || nId > 255)
        return false;
    if (parts.size() == 4 && parts[3] != "16") return false;
    config.aSensor[ch] = {true, static_cast<int>(nGroup), static_cast<int>(nId), parts.size() == 4};
    return true;
}

// Fields left out keep the CWave defaults, so "1:ramp:500" gives amplitude 500, period 100 and
// offset 2048. config is changed only after every given field has parsed.
bool ParseWave(const std::string& strArg, emu::CDeviceConfig& config) {
    const auto parts = Split(strArg);
    std::size_t ch = 0;
    if (parts.size() < 2 || parts.size() > 5 || !ParseChannel(parts[0], ch)) return false;
    emu::CWave wave;
    if (parts[1] == "sine")
        wave.eKind = emu::EWave::Sine;
    else if (parts[1] == "ramp")
        wave.eKind = emu::EWave::Ramp;
    else if (parts[1] == "square")
        wave.eKind = emu::EWave::Square;
    else if (parts[1] == "const")
        wave.eKind = emu::EWave::Const;
    else
        return false;
    long nPeriod = wave.nPeriod;
    if (parts.size() > 2 && !ParseDouble(parts[2], wave.dAmplitude)) return false;
    // A period below one sample is refused.
    if (parts.size() > 3 && (!ParseLong(parts[3], nPeriod) || nPeriod < 1)) return false;
    if (parts.size() > 4 && !ParseDouble(parts[4], wave.dOffset)) return false;
    wave.nPeriod = nPeriod;
    config.aWave[ch] = wave;
    return true;
}

// Arguments are taken left to right, and an option that needs a value takes the next argv entry
// through the value lambda, which advances i. A later option overwrites an earlier one for the
// same setting, for example a second --sensor on the same channel. On the first bad option the
// option and its value are printed with the usage, and parsing stops.
bool ParseOptions(int argc, char** argv, COptions& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string strName = argv[i];
        // Fails when the option is the last argument. Otherwise it steps i past the value so that
        // the loop does not read the value as an option.
        auto value = [&](std::string& strValue) {
            if (i + 1 >= argc) return false;
            strValue = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        bool bOk = true;
        if (strName == "--help" || strName == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (strName == "--sensor") {
            bOk = value(v) && ParseSensor(v, opt.device);
        } else if (strName == "--wave") {
            bOk = value(v) && ParseWave(v, opt.device);
        } else if (strName == "--unplug-after") {
            bOk = value(v) && ParseDouble(v, opt.dUnplugAfter) && opt.dUnplugAfter >= 0;
        } else if (strName == "--unplug-at-sample") {
            bOk = value(v) && ParseLong(v, opt.nUnplugAtSample) && opt.nUnplugAtSample >= 1;
            // The same N also becomes the device's stream limit, so every capture's stream stops
            // at N. Only the first time leads to an unplug, because bUnplugDone is set then.
            opt.device.nStreamLimit = opt.nUnplugAtSample;
        } else if (strName == "--replug-sensor") {
            // Each --replug-sensor edits the most recent set, starting from what that set already
            // holds. Several of them therefore add up to one replug's sensors, and channels never
            // named stay without a sensor.
            if (opt.aReplugSensors.empty()) opt.aReplugSensors.emplace_back();
            emu::CDeviceConfig replugged;
            replugged.aSensor = opt.aReplugSensors.back();
            bOk = value(v) && ParseSensor(v, replugged);
            opt.aReplugSensors.back() = replugged.aSensor;
        } else if (strName == "--next-replug") {
            // Before any --replug-sensor: the first replug brings no sensor.
            if (opt.aReplugSensors.empty()) opt.aReplugSensors.emplace_back();
            // Starts a new, empty set. Later --replug-sensor options fill it, and it is used for
            // the next replug in turn.
            opt.aReplugSensors.emplace_back();
        } else if (strName == "--unplug-in-stream") {
            bOk = value(v);
            // For example, "100,250" cuts the first capture at 100 samples a channel and the
            // second at 250. Once one part fails, bOk stays false through the remaining parts.
            for (const std::string& strPart : bOk ? Split(v, ',') : std::vector<std::string>{}) {
                bOk = bOk && ParseLong(strPart, n) && n >= 1;
                opt.anUnplugInStream.push_back(n);
            }
        } else if (strName == "--replug-after") {
            bOk = value(v) && ParseDouble(v, opt.dReplugAfter) && opt.dReplugAfter >= 0;
        } else if (strName == "--battery-low") {
            opt.device.bBatteryLow = true;
        } else if (strName == "--no-ack") {
            opt.device.bNoAck = true;
        } else if (strName == "--clock-scale") {
            bOk = value(v) && ParseDouble(v, opt.device.dClockScale) && opt.device.dClockScale > 0;
        } else if (strName == "--uvf-version") {
            // These bounds are the only range check these two values get before they reach the
            // device.
            bOk = value(v) && ParseLong(v, n) && n >= 0 && n <= 255;
            opt.device.nUvfVersion = static_cast<int>(n);
        } else if (strName == "--device-type") {
            bOk = value(v) && ParseLong(v, n) && n >= 0 && n <= 15;
            opt.device.nDeviceType = static_cast<int>(n);
        } else if (strName == "--single-sensor-reply") {
            bOk = value(v) && ParseLong(v, opt.device.nSingleSensorReply) &&
                  opt.device.nSingleSensorReply >= 0 && opt.device.nSingleSensorReply <= 0xFFFF;
        } else if (strName == "--log") {
            bOk = value(opt.strLogFile);
        } else if (strName == "--port-file") {
            bOk = value(opt.strPortFile);
        } else if (strName == "--link") {
            bOk = value(opt.strLink);
        } else {
            bOk = false;
        }
        if (!bOk) {
            std::fprintf(stderr, "noverascope-emulator: bad option %s%s%s\n", strName.c_str(),
                         v.empty() ? "" : " ", v.c_str());
            Usage(stderr);
            return false;
        }
    }
    return true;
}

// Monotonic seconds, so changes to the wall clock neither move the device's sample clock nor the
// unplug timers. The same clock stamps the log.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Appends to the file given. With no path, or a path that cannot be opened, Write does nothing; an
// open failure is reported once and the emulator runs on without a log.
class CLog {
public:
    explicit CLog(const std::string& strPath) {
        if (!strPath.empty()) m_pFile = std::fopen(strPath.c_str(), "a");
        if (!strPath.empty() && m_pFile == nullptr)
            std::fprintf(stderr, "noverascope-emulator: cannot open log %s: %s\n", strPath.c_str(),
                         std::strerror(errno));
    }
    ~CLog() {
        if (m_pFile != nullptr) std::fclose(m_pFile);
    }
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;
    void Write(const std::string& strLine) {
        if (m_pFile == nullptr) return;
        // Each line carries the monotonic time to the millisecond and is flushed at once, so the
        // log is complete up to the moment the process is killed.
        std::fprintf(m_pFile, "%.3f %s\n", Now(), strLine.c_str());
        std::fflush(m_pFile);
    }

private:
    std::FILE* m_pFile = nullptr;
};

// Writes a file by renaming a finished temporary one, so a reader never
// sees it half written.
bool WriteFileAtomically(const std::string& strPath, const std::string& strText) {
    // The temporary file lies beside the target, so rename stays on one file system and replaces
    // the target in a single step.
    const std::string strTemp = strPath + ".tmp";
    std::FILE* pFile = std::fopen(strTemp.c_str(), "w");
    if (pFile == nullptr) return false;
    const bool bOk = std::fputs(strText.c_str(), pFile) >= 0;
    if (std::fclose(pFile) != 0 || !bOk) return false;
    return std::rename(strTemp.c_str(), strPath.c_str()) == 0;
}

// Does the same for a symbolic link: a leftover temporary is removed first because symlink fails
// on an existing name. rename then swaps the link over without any moment where the name is
// missing.
bool PointLink(const std::string& strLink, const std::string& strTarget) {
    const std::string strTemp = strLink + ".tmp";
    ::unlink(strTemp.c_str());
    if (::symlink(strTarget.c_str(), strTemp.c_str()) != 0) return false;
    return std::rename(strTemp.c_str(), strLink.c_str()) == 0;
}

// Opens a new pseudo-terminal in raw mode and returns its master side (the
// device's end); strPath receives the port the host opens.
int OpenPort(std::string& strPath) {
    int nMaster = -1, nSlave = -1;
    char szName[256] = {};
    if (::openpty(&nMaster, &nSlave, szName, nullptr, nullptr) != 0) return -1;
    termios tio{};
    // Raw mode keeps the line discipline from translating or swallowing frame bytes in either
    // direction. The baud rate only sets the reported speed and does not pace a pseudo-terminal.
    if (::tcgetattr(nSlave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B115200);
        ::cfsetospeed(&tio, B115200);
        ::tcsetattr(nSlave, TCSANOW, &tio);
    }
    // Only the host holds the port open; while nobody does, the master
    // reports a hang-up and the device waits.
    ::close(nSlave);
    ::fcntl(nMaster, F_SETFL, ::fcntl(nMaster, F_GETFL) | O_NONBLOCK);
    ::fcntl(nMaster, F_SETFD, FD_CLOEXEC);
    strPath = szName;
    return nMaster;
}

// The path goes to stdout and is flushed at once, so a parent process reading the pipe gets it
// without waiting for a buffer to fill. The link and the port file are both attempted even if one
// fails, and the result is false if either failed.
bool Announce(const COptions& opt, const std::string& strPath, CLog& log) {
    std::printf("%s\n", strPath.c_str());
    std::fflush(stdout);
    log.Write("port " + strPath);
    bool bOk = true;
    if (!opt.strLink.empty() && !PointLink(opt.strLink, strPath)) {
        std::fprintf(stderr, "noverascope-emulator: cannot link %s: %s\n", opt.strLink.c_str(),
                     std::strerror(errno));
        bOk = false;
    }
    if (!opt.strPortFile.empty() && !WriteFileAtomically(opt.strPortFile, strPath + "\n")) {
        std::fprintf(stderr, "noverascope-emulator: cannot write %s: %s\n", opt.strPortFile.c_str(),
                     std::strerror(errno));
        bOk = false;
    }
    return bOk;
}

// Checks g_bStop every 20 ms, so SIGINT or SIGTERM cuts a replug delay short within about that
// time.
void SleepInterruptibly(double dSeconds) {
    const double dEnd = Now() + dSeconds;
    while (!g_bStop && Now() < dEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

int main(int argc, char** argv) {
    COptions opt;
    if (!ParseOptions(argc, argv, opt)) return 2;

    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    sa.sa_handler = OnUnplugSignal;
    ::sigaction(SIGUSR1, &sa, nullptr);
    // A write to a port nobody reads then reports an error through errno instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    CLog log(opt.strLogFile);
    // The lambda holds a reference to log, which is declared first and so outlives device.
    emu::CEmulatedDevice device(opt.device, [&log](const std::string& s) { log.Write(s); });

    std::string strPath;
    int nMaster = OpenPort(strPath);
    if (nMaster < 0) {
        std::fprintf(stderr, "noverascope-emulator: cannot open a pseudo-terminal: %s\n",
                     std::strerror(errno));
        return 1;
    }
    if (!Announce(opt, strPath, log)) {
        ::close(nMaster);
        return 1;
    }

    const double dStart = Now();
    bool bUnplugDone = false;
    // Captures whose stream --unplug-in-stream has cut so far.
    std::size_t nStreamCuts = 0;
    // The stream ended for --unplug-at-sample and all of it is written: since when.
    double dQuietSince = -1;
    // The single-sensor reply is written and the device goes away: since when.
    double dGoneSince = -1;
    // Used only to log the host's opening and closing of the port once per change.
    bool bHostPresent = false;
    std::size_t nReplugs = 0;
    std::vector<std::uint8_t> buffer(4096);

    // Each pass first checks the unplug triggers, then polls for up to 10 ms, reads and hands host
    // bytes to the device, lets it queue due frames, and writes as much output as the port takes.
    while (!g_bStop) {
        bool bTimedUnplug = !bUnplugDone && opt.dUnplugAfter >= 0 && Now() - dStart >= opt.dUnplugAfter;
        // "Quiet" means the limit is reached and every byte is written. It must hold for half a
        // second without a break: with N = 1000, the frame that reaches 1000 or more is written,
        // the timer starts, and any new output resets it.
        if (!bUnplugDone && opt.nUnplugAtSample >= 0) {
            const bool bQuiet = device.SamplesQueued() >= opt.nUnplugAtSample && device.Output().empty();
            if (!bQuiet)
                dQuietSince = -1;
            else if (dQuietSince < 0)
                dQuietSince = Now();
            else if (Now() - dQuietSince >= 0.5)
                bTimedUnplug = true;
        }
        // In the stream: at once after the write that completed the frame,
        // whatever the host has read of it.
        bool bCut = false;
        // Output().empty() means the frame that reached the threshold has left for the port. The
        // host may not have read it yet, and whatever is still unread disappears with the port.
        if (nStreamCuts < opt.anUnplugInStream.size() && device.Streaming() &&
            device.SamplesQueued() >= opt.anUnplugInStream[nStreamCuts] && device.Output().empty()) {
            ++nStreamCuts;
            bCut = true;
            log.Write("stream cut after " + std::to_string(device.SamplesQueued()) +
                      " samples a channel written");
        }
        // The same half-second quiet rule as above, applied to the device's single-sensor reply,
        // which is followed by the device going away.
        bool bGoneUnplug = false;
        if (!device.GoingAway() || !device.Output().empty())
            dGoneSince = -1;
        else if (dGoneSince < 0)
            dGoneSince = Now();
        else if (Now() - dGoneSince >= 0.5)
            bGoneUnplug = true;
        if (g_bUnplug || bTimedUnplug || bCut || bGoneUnplug) {
            g_bUnplug = 0;
            // Only the --unplug-after and --unplug-at-sample unplugs happen once. SIGUSR1, stream
            // cuts and the single-sensor exit can each cause an unplug any number of times.
            bUnplugDone = bUnplugDone || bTimedUnplug;
            log.Write("unplugged, " + std::to_string(device.Output().size()) + " bytes not written");
            // The link goes first: once the port is closed its number is free
            // for any other program's pseudo-terminal, and a host following a
            // stale link would talk to that one.
            if (!opt.strLink.empty()) ::unlink(opt.strLink.c_str());
            ::close(nMaster);
            // Disconnect discards the queued output counted in the log line above, so those bytes
            // are lost, as they would be if a real device were pulled.
            device.Disconnect();
            bHostPresent = false;
            // Sensors changed while the interface was away.
            if (!opt.aReplugSensors.empty())
                device.SetSensors(opt.aReplugSensors[std::min(nReplugs++, opt.aReplugSensors.size() - 1)]);
            SleepInterruptibly(opt.dReplugAfter);
            if (g_bStop) return 0;
            nMaster = OpenPort(strPath);
            if (nMaster < 0) {
                std::fprintf(stderr, "noverascope-emulator: cannot reopen a pseudo-terminal: %s\n",
                             std::strerror(errno));
                return 1;
            }
            // On a replug a failed link or port-file write is only reported; the device keeps
            // running on the new port.
            Announce(opt, strPath, log);
            continue;
        }

        const double dNow = Now();
        // The wait is capped at 10 ms so that signals and the unplug timers are looked at often. A
        // frame that falls due sooner shortens the wait.
        const double dWait = std::min(0.01, device.SecondsToNextFrame(dNow));
        // POLLOUT is asked for only while output is queued; otherwise a writable port would wake
        // poll at once on every pass.
        pollfd pfd{nMaster, static_cast<short>(POLLIN | (device.Output().empty() ? 0 : POLLOUT)), 0};
        // Converting to milliseconds truncates, so a wait under 1 ms becomes 0 and poll only
        // checks the port without blocking.
        const int nReady = ::poll(&pfd, 1, static_cast<int>(dWait * 1000));
        if (nReady < 0 && errno != EINTR) {
            std::fprintf(stderr, "noverascope-emulator: poll: %s\n", std::strerror(errno));
            return 1;
        }

        // The master reports POLLHUP while no process holds the slave side open.
        bool bHostGone = nReady > 0 && (pfd.revents & POLLHUP) != 0;
        // Any pass without a hang-up counts as the host being present, including a poll that
        // simply timed out.
        if (!bHostGone && !bHostPresent) {
            log.Write("host opened the port");
            bHostPresent = true;
        }
        if (nReady > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(nMaster, buffer.data(), buffer.size());
            if (n > 0)
                device.Receive(buffer.data(), static_cast<std::size_t>(n), Now());
            else if (n < 0 && errno == EIO)
                bHostGone = true; // nobody holds the port open
        }
        // The capture and any unsent bytes are dropped. The pause keeps the loop from spinning,
        // since poll keeps reporting the hang-up at once until the host opens the port again.
        if (bHostGone) {
            if (bHostPresent) log.Write("host closed the port");
            bHostPresent = false;
            device.Disconnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Tick runs after Receive, so frames for a capture started by the bytes just read can be
        // queued and written in this same pass.
        device.Tick(Now());
        std::string& out = device.Output();
        // Writes until the queue is empty or the port refuses more. Each partial write removes
        // only the bytes that were accepted. EAGAIN or a zero-byte write leaves the rest for a
        // later pass, when POLLOUT reports room.
        while (!out.empty()) {
            const ssize_t n = ::write(nMaster, out.data(), out.size());
            // errno is saved first because log.Write calls stdio functions, which may change it.
            const int nError = errno;
            if (n >= 0)
                log.Write("wrote " + std::to_string(n) + " of " + std::to_string(out.size()) + " bytes");
            else
                log.Write("write of " + std::to_string(out.size()) + " bytes failed: " + std::strerror(nError));
            if (n > 0) {
                out.erase(0, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && nError == EINTR) continue;
            // Any other write error ends the capture and drops the queue, so the loop does not
            // keep retrying a port that has broken.
            if (n < 0 && nError != EAGAIN) {
                log.Write("the rest is dropped, the stream ends");
                device.Disconnect();
            }
            break;
        }
    }
    // On SIGINT or SIGTERM the link is removed before the port closes, so no stale name is left
    // pointing at a freed pseudo-terminal.
    if (!opt.strLink.empty()) ::unlink(opt.strLink.c_str());
    ::close(nMaster);
    return 0;
}
