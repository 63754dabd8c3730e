#include "acquisition/ReadPace.h"

std::chrono::microseconds CaptureReadSleep(std::chrono::microseconds sinceRead) {
    using std::chrono::microseconds;
    const microseconds left = std::chrono::duration_cast<microseconds>(CAPTURE_READ_FLOOR) - sinceRead;
    if (left < CAPTURE_SLEEP_MIN) return microseconds(0);
    return left;
}

CCaptureReadPace::CPlan CCaptureReadPace::Next(Clock::time_point now) const {
    if (!m_bPaced) return {};
    return {CaptureReadSleep(std::chrono::duration_cast<std::chrono::microseconds>(now - m_tpLastRead)),
            false};
}

void CCaptureReadPace::Done(bool bWaited, int nBytes, bool bBehind, Clock::time_point now) {
    if (nBytes <= 0) {
        // Nothing after the pause: the frames come slower than the floor, the
        // next read waits for them. A wait that was woken changes nothing.
        if (!bWaited) m_bPaced = false;
        return;
    }
    // Bytes were there after the pause, or came sooner than the floor after
    // the last read: the stream is faster than the floor.
    m_bPaced = !bBehind && (!bWaited || now - m_tpLastRead < CAPTURE_READ_FLOOR);
    m_tpLastRead = now;
}
