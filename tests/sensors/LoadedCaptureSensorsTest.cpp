// While a capture loaded from a file is on screen, the interface's replies
// are noted rather than identified: the sensors that were plugged in when it
// was loaded never replace it. A sensor plugged in or swapped afterwards is
// identified as usual.
#include "sensors/LoadedCaptureSensors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CSensorReport Ids(std::array<int, CHANNEL_COUNT> anId) {
    CSensorReport r;
    r.anId = anId;
    return r;
}

TEST(LoadedCaptureSensors, OnlyASensorChangedAfterTheLoadGoesOnToTheIdentification) {
    using Ids4 = std::array<int, CHANNEL_COUNT>;
    const struct {
        const char* pszCase;
        std::vector<Ids4> aReplies;
        std::vector<bool> abKept;
    } kCases[] = {
        {"the sensors plugged in at the load, reply after reply", {{161, 161, 0, 0}, {161, 161, 0, 0}, {161, 161, 0, 0}},
         {true, true, true}},
        {"nothing plugged in", {{0, 0, 0, 0}, {0, 0, 0, 0}}, {true, true}},
        {"a sensor plugged in after the load", {{161, 0, 0, 0}, {161, 0, 12, 0}, {161, 0, 12, 0}},
         {true, false, true}},
        {"a sensor swapped after the load", {{161, 161, 0, 0}, {161, 12, 0, 0}}, {true, false}},
        {"a sensor unplugged and plugged back", {{161, 161, 0, 0}, {161, 0, 0, 0}, {161, 161, 0, 0}},
         {true, true, true}},
        {"a sensor unplugged and another plugged in its place", {{161, 161, 0, 0}, {0, 161, 0, 0}, {4, 161, 0, 0}},
         {true, true, false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszCase);
        CLoadedCaptureSensors loaded;
        loaded.OnCaptureLoaded();
        ASSERT_EQ(c.aReplies.size(), c.abKept.size());
        for (std::size_t i = 0; i < c.aReplies.size(); ++i)
            EXPECT_EQ(loaded.KeepsReply(Ids(c.aReplies[i])), c.abKept[i]) << "reply " << i;
    }
}

TEST(LoadedCaptureSensors, RepliesGoToTheIdentificationWhenNoLoadedCaptureIsShown) {
    CLoadedCaptureSensors loaded;
    EXPECT_FALSE(loaded.KeepsReply(Ids({161, 0, 0, 0})));
    loaded.OnCaptureLoaded();
    EXPECT_TRUE(loaded.IsLoadedCaptureShown());
    EXPECT_TRUE(loaded.KeepsReply(Ids({161, 0, 0, 0})));
    loaded.OnCaptureReplaced();
    EXPECT_FALSE(loaded.IsLoadedCaptureShown());
    EXPECT_FALSE(loaded.KeepsReply(Ids({161, 0, 0, 0})));
    // Another file: its first reply is noted afresh.
    loaded.OnCaptureLoaded();
    EXPECT_TRUE(loaded.KeepsReply(Ids({4, 0, 0, 0})));
}

} // namespace
