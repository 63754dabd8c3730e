#pragma once
// How long the reader lets a running capture's bytes gather on the wired link
// before it reads again.
//
// A wake-up of the reader costs far more than parsing the bytes it finds, so
// during a capture it sleeps until the next block is nearly due (a fifth of a
// second of samples from 10 samples/s up) and then waits on the link for the
// frame that completes it, which wakes it as that frame arrives. In between it
// reads only as often as the link's own buffers need: what the system keeps
// for a reader that has not read yet is small, 4096 bytes in a serial port's
// line discipline and 64 reports of 64 bytes for a HID device. A full serial
// buffer holds the interface back and a full HID queue drops reports, so at
// most half of that gathers between two reads.
#include <chrono>

/// Bytes the reader lets gather on the link at most between two reads.
constexpr int LINK_GATHER_BYTES = 2048;
/// Each sample of a channel takes two bytes on the wire (frame bytes besides).
constexpr int LINK_BYTES_PER_SAMPLE = 2;
/// The sleep ends this long before the next block is expected to be complete;
/// the wait on the link then ends with the frame that completes it.
constexpr std::chrono::milliseconds BLOCK_DUE_LEAD{2};
/// A sleep shorter than this is not worth a wake-up: the reader waits on the link.
constexpr std::chrono::milliseconds CAPTURE_SLEEP_MIN{2};
/// The longest sleep of a running capture.
constexpr std::chrono::milliseconds CAPTURE_SLEEP_MAX{1000};

struct CCaptureReadPace {
    /// Samples per second of each channel.
    double dSampleRate = 0.0;
    /// Channels the interface sends (all active ones).
    int nChannels = 0;
    /// Samples each fed channel still lacks for the next block: 0 when it is
    /// complete, negative when no block is awaited from the interface.
    int nSamplesMissing = -1;
    /// Bytes per second the link delivered lately (0: not known yet).
    double dBytesPerSecond = 0.0;
};

/// The sleep before the next read of a running capture (zero: read at once,
/// waiting on the link for the next bytes): until shortly before the next
/// block is expected complete, but never so long that more than
/// LINK_GATHER_BYTES gather, at the rate the channels imply or the rate seen
/// on the link, whichever is higher.
std::chrono::microseconds CaptureReadSleep(const CCaptureReadPace& pace);
