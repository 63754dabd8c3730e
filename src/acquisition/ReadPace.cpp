#include "acquisition/ReadPace.h"

std::chrono::microseconds CaptureReadSleep(std::chrono::microseconds sinceRead) {
    using std::chrono::microseconds;
    const microseconds left = std::chrono::duration_cast<microseconds>(CAPTURE_READ_FLOOR) - sinceRead;
    if (left < CAPTURE_SLEEP_MIN) return microseconds(0);
    return left;
}
