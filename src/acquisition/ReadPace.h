#pragma once
// How often the reader reads the wired link while a capture runs.
//
// Whatever the system still holds for the reader when the interface is
// unplugged is thrown away with the port: a USB serial port's hang-up flushes
// its line discipline, and so does a pseudo-terminal's. So during a capture
// the reader reads as soon as bytes arrive; what may wait unread at an unplug
// is then what arrived since the last read. A floor on the time between two
// reads keeps the cost of a fast stream of small frames bounded: bytes that
// arrive sooner gather until the floor has passed and are taken with one
// read. The floor is below the interface's frame spacing at the usual rates
// (20 ms at 1,000 samples/s), so an unplug loses what came since the last
// read: the frame that was arriving, and at most the floor's worth before it.
// The floor is also far inside the link's own buffers: at 115,200 baud 10 ms
// bring some 115 bytes, and a HID device at one report a millisecond fills 10
// of the 64 reports its queue holds.
//
// A wake-up of the reader costs far more than the bytes it finds, so each
// read costs one: while the frames come no faster than the floor the reader
// waits on the link, which wakes it as a frame arrives; once they come faster
// (a read came sooner than the floor after the one before) it pauses for the
// rest of the floor and then takes what has arrived without waiting, and goes
// back to waiting on the link when a read after a pause finds nothing.
#include <chrono>

/// The least time from one read of a running capture to the next.
constexpr std::chrono::milliseconds CAPTURE_READ_FLOOR{10};
/// A pause shorter than this is not worth a wake-up: the reader reads at once.
constexpr std::chrono::microseconds CAPTURE_SLEEP_MIN{500};

/// The pause before the next read of a running capture, given the time since
/// the last read returned bytes: what is left of CAPTURE_READ_FLOOR (zero when
/// less than CAPTURE_SLEEP_MIN is left).
std::chrono::microseconds CaptureReadSleep(std::chrono::microseconds sinceRead);

/// The pace of a running capture's reads (reader thread only).
class CCaptureReadPace {
public:
    using Clock = std::chrono::steady_clock;

    /// How to make the next read.
    struct CPlan {
        /// Pause this long first (ended early when the reader is woken).
        std::chrono::microseconds pause{0};
        /// Wait on the link until bytes arrive; otherwise take what is there.
        bool bWait = true;
    };

    /// The next read, at the time now.
    CPlan Next(Clock::time_point now) const;
    /// After a read made as planned (bWaited: it waited on the link): the
    /// bytes it returned, at the time now (not looked at when it returned
    /// none). bBehind: it returned so much that the next read comes at once.
    void Done(bool bWaited, int nBytes, bool bBehind, Clock::time_point now);
    /// No capture runs, or it is stopping: the reads wait on the link, and the
    /// next capture starts so.
    void Reset() { m_bPaced = false; }
    /// Reads pause for the floor (the stream came faster than it).
    bool Paced() const { return m_bPaced; }

private:
    bool m_bPaced = false;
    Clock::time_point m_tpLastRead{};
};
