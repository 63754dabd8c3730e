#include "platform/SerialPort.h"

#include "platform/SerialPortEnumerator.h"

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

bool IsGoneError(int nError) {
    return nError == EIO || nError == ENXIO || nError == ENODEV;
}

} // namespace

CSerialPort::CSerialPort(ISerialPortEnumerator* pEnumerator)
    : m_pEnumerator(pEnumerator != nullptr ? pEnumerator : &RealSerialPortEnumerator()),
      m_hWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CSerialPort::~CSerialPort() {
    Close();
    if (m_hWake >= 0) ::close(m_hWake);
}

void CSerialPort::Wake() {
    if (m_hWake < 0) return;
    const std::uint64_t n = 1;
    (void)!::write(m_hWake, &n, sizeof n);
}

void CSerialPort::Pause(std::chrono::microseconds duration) {
    if (duration.count() <= 0) return;
    if (m_hWake < 0) {
        std::this_thread::sleep_for(duration);
        return;
    }
    // One system call that only the time or a wake ends. The wake is taken
    // here: a wake nothing waited for (the HID link's reads do not look at
    // it) would otherwise end every later pause at once.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    const timespec ts{static_cast<time_t>(seconds.count()),
                      static_cast<long>(std::chrono::nanoseconds(duration - seconds).count())};
    pollfd pfd{m_hWake, POLLIN, 0};
    if (::ppoll(&pfd, 1, &ts, nullptr) > 0 && (pfd.revents & POLLIN)) {
        std::uint64_t n = 0;
        (void)!::read(m_hWake, &n, sizeof n);
    }
}

void CSerialPort::SetEnumerator(ISerialPortEnumerator* pEnumerator) {
    m_pEnumerator = pEnumerator != nullptr ? pEnumerator : &RealSerialPortEnumerator();
}

std::string CSerialPort::PortName() const {
    std::lock_guard lock(m_mutexName);
    return m_strPortName;
}

bool CSerialPort::Open() {
    // A port left open by an earlier connection is closed first, so that
    // repeated attempts never pile up descriptors.
    Close();
    m_bConnected = false;
    if (!FindPort()) return false;
    return OpenPort(PortName());
}

bool CSerialPort::FindPort() {
    std::string strFound;
    const char* pszOverride = std::getenv(SERIAL_PORT_ENV);
    if (pszOverride != nullptr && *pszOverride != '\0') {
        strFound = pszOverride;
    } else {
        // Every matching port is looked at; the last one listed wins. A port
        // without a device node is skipped, the search goes on.
        for (const CSerialPortEntry& entry : m_pEnumerator->Ports()) {
            if (!entry.bHasIds || entry.wVendorId != SERIAL_VENDOR_ID) continue;
            if (entry.wProductId != SERIAL_PRODUCT_ID_A && entry.wProductId != SERIAL_PRODUCT_ID_B) continue;
            if (entry.strPortName.empty()) continue;
            strFound = entry.strPortName;
        }
    }
    if (strFound.empty()) return false;
    std::lock_guard lock(m_mutexName);
    m_strPortName = strFound;
    return true;
}

bool CSerialPort::OpenPort(const std::string& strPortName) {
    Close();
    m_bConnected = false;
    {
        std::lock_guard lock(m_mutexName);
        m_strPortName = strPortName;
    }
    if (strPortName.empty()) return false;
    const int fd = ::open(strPortName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_nLastResult = errno;
        return false;
    }
    // The port is ours alone, as a COM port is: a second program on it would
    // take part of the interface's replies and samples, acknowledgements
    // included. The terminal's exclusive mode (below) does not stop a
    // privileged program, so the port is also locked, before anything of it
    // is touched; a port held by another program is refused untouched.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_nLastResult = errno;
        ::close(fd);
        return false;
    }
    if (!Configure(fd)) {
        ::close(fd);
        return false;
    }
    std::scoped_lock lock(m_mutexRead, m_mutexWrite);
    m_hPort = fd;
    m_bConnected = true;
    return true;
}

bool CSerialPort::Configure(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) { // also refuses anything that is not a terminal
        m_nLastResult = errno;
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1; // with O_NONBLOCK an empty read says EAGAIN, an end of file means hang-up
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, B115200) != 0 || ::cfsetospeed(&tio, B115200) != 0 ||
        ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        m_nLastResult = errno;
        return false;
    }
    // Nobody else may open the port while we hold it.
    (void)::ioctl(fd, TIOCEXCL);
    // DTR and RTS off. A pseudo-terminal or an adapter without modem lines
    // refuses this; the port works without them.
    int nLines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &nLines) != 0 && errno != ENOTTY && errno != EINVAL && errno != ENOTSUP) {
        m_nLastResult = errno;
        return false;
    }
    m_nLastResult = 0;
    return true;
}

int CSerialPort::Read(BYTE* pBuf, int nMax, int nTimeoutMs) {
    std::lock_guard lock(m_mutexRead);
    const int fd = m_hPort;
    if (fd < 0 || pBuf == nullptr || nMax <= 0 || m_bClosing.load()) return 0;
    if (nMax > 0xFFFE) nMax = 0xFFFE; // the count must stay apart from the gone mark
    pollfd afd[2] = {{fd, POLLIN, 0}, {m_hWake, POLLIN, 0}};
    const nfds_t nFds = m_hWake >= 0 ? 2 : 1;
    // Without a wake event a wait without limit is cut into bounded slices.
    const int nWait = nTimeoutMs >= 0 ? nTimeoutMs : (nFds == 2 ? -1 : 100);
    const int nReady = ::poll(afd, nFds, nWait);
    if (nReady <= 0) return 0;
    if (nFds == 2 && (afd[1].revents & POLLIN)) {
        std::uint64_t n = 0;
        (void)!::read(m_hWake, &n, sizeof n);
        if (!(afd[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return 0;
    }
    const pollfd& pfd = afd[0];
    const bool bHangUp = (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (pfd.revents & POLLIN) {
        const ssize_t n = ::read(fd, pBuf, static_cast<size_t>(nMax));
        if (n > 0) return static_cast<int>(n); // bytes that came before a hang-up are still handed over
        if (n < 0 && IsGoneError(errno)) return SERIAL_DEVICE_GONE;
    }
    return bHangUp ? SERIAL_DEVICE_GONE : 0;
}

bool CSerialPort::Write(const BYTE* pData, int nCount) {
    std::lock_guard lock(m_mutexWrite);
    m_dwBytesWritten = 0;
    const int fd = m_hPort;
    if (fd < 0 || nCount < 0 || (pData == nullptr && nCount > 0)) return false;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(SERIAL_WRITE_TIMEOUT_MS);
    int nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = ::write(fd, pData + nDone, static_cast<size_t>(nCount - nDone));
        if (n > 0) {
            nDone += static_cast<int>(n);
            m_dwBytesWritten = static_cast<DWORD>(nDone);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // The output queue is full: wait for room, but not for ever.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
    return true;
}

void CSerialPort::Close() {
    // A read waiting for bytes lets go of the port first.
    m_bClosing = true;
    Wake();
    std::scoped_lock lock(m_mutexRead, m_mutexWrite);
    const int fd = m_hPort.exchange(-1);
    if (fd >= 0) ::close(fd);
    m_bConnected = false;
    m_bClosing = false;
}
