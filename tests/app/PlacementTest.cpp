#include "app/Placement.h"

#include <gtest/gtest.h>

namespace {
struct CPlacementCase {
    const char* szName;
    QRect rcScreen;
    QRect rcWork;
    QRect rcExpected;
};

const CPlacementCase kCases[] = {
    // A 40-pixel taskbar at the bottom: exactly the work area, no overlap.
    {"bottom taskbar", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 728), QRect(0, 0, 1366, 728)},
    {"top panel", QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048), QRect(0, 32, 1920, 1048)},
    {"left dock", QRect(0, 0, 1920, 1080), QRect(64, 0, 1856, 1080), QRect(64, 0, 1856, 1080)},
    {"right dock", QRect(0, 0, 1920, 1080), QRect(0, 0, 1856, 1080), QRect(0, 0, 1856, 1080)},
    {"no taskbar", QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1024)},
    {"second screen", QRect(1920, 0, 1280, 800), QRect(1920, 0, 1280, 760), QRect(1920, 0, 1280, 760)},
    // Small screens are used whole, at the screen's own width.
    {"600 high", QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 560), QRect(0, 0, 1024, 600)},
    {"480 high", QRect(0, 0, 800, 480), QRect(0, 0, 800, 440), QRect(0, 0, 800, 480)},
    {"601 high", QRect(0, 0, 1024, 601), QRect(0, 0, 1024, 561), QRect(0, 0, 1024, 561)},
    // A work area the system could not report, or that lies off the screen.
    {"empty work area", QRect(0, 0, 1366, 768), QRect(), QRect(0, 0, 1366, 768)},
    {"work area off screen", QRect(0, 0, 1366, 768), QRect(2000, 0, 100, 100), QRect(0, 0, 1366, 768)},
    {"work area larger than screen", QRect(0, 0, 1366, 768), QRect(-10, -10, 2000, 2000),
     QRect(0, 0, 1366, 768)},
};
} // namespace

TEST(PlacementTest, MainWindowCoversTheWorkArea) {
    for (const CPlacementCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(MainWindowPlacement(c.rcScreen, c.rcWork), c.rcExpected);
    }
}
