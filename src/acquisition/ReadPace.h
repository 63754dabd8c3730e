#pragma once
// How often the reader reads the wired link while a capture runs.
//
// Whatever the system still holds for the reader when the interface is
// unplugged is thrown away with the port: a USB serial port's hang-up flushes
// its line discipline, and so does a pseudo-terminal's. So during a capture
// the reader waits on the link and reads as soon as bytes arrive; what may
// wait unread at an unplug is then what arrived since the last read. A floor
// on the time between two reads keeps the cost of a fast stream of small
// frames bounded: bytes that arrive sooner gather until the floor has passed
// and are taken with one read. The floor is below the interface's frame
// spacing at the usual rates (20 ms at 1,000 samples/s), so an unplug loses
// what came since the last read: the frame that was arriving, and at most the
// floor's worth before it. The floor is also far inside the link's own
// buffers: at 115,200 baud 10 ms bring some 115 bytes, and a HID device at
// one report a millisecond fills 10 of the 64 reports its queue holds.
#include <chrono>

/// The least time from one read of a running capture to the next.
constexpr std::chrono::milliseconds CAPTURE_READ_FLOOR{10};
/// A sleep shorter than this is not worth a wake-up: the reader reads at once.
constexpr std::chrono::microseconds CAPTURE_SLEEP_MIN{500};

/// The sleep before the next read of a running capture, given the time since
/// the last read returned bytes: what is left of CAPTURE_READ_FLOOR (zero when
/// less than CAPTURE_SLEEP_MIN is left; the reader then waits on the link,
/// which wakes it as the next bytes arrive).
std::chrono::microseconds CaptureReadSleep(std::chrono::microseconds sinceRead);
