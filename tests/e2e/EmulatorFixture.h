#pragma once
// The fixture of the emulator tests that run the view over the shipped
// sensor set.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "TestSupport.h"
#include "platform/Notifier.h"
#include "sensors/SensorCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

/// The captures of a view lost nothing on the way: the parser dropped no frame
/// and the last capture stored every sample that reached its ring buffers.
inline void ExpectNoCaptureLoss(const CHostView& v) {
    EXPECT_EQ(v.m_parser.DroppedFrames(), 0u) << "the parser dropped frames";
    EXPECT_EQ(v.m_nCaptureLostSamples, 0) << "samples that reached the ring buffers are not stored";
}

/// The staged install's sensor set, the emulator's surroundings in a fresh
/// home, and every message recorded; the test starts the emulator and the
/// view, which goes before the emulator at the end.
class CStagedEmulatorTest : public ::testing::Test {
protected:
    ~CStagedEmulatorTest() override {
        if (m_pView) ExpectNoCaptureLoss(*m_pView);
        m_pView.reset();
        m_pEmulator.reset();
    }

    CTempHome m_home;
    CEmulatorSurroundings m_surroundings{StagedInstallDir()};
    const QString m_strLink = m_surroundings.LinkPath();
    CSensorCatalogue m_catalogue;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostView> m_pView;
};
