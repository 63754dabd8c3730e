#pragma once
// The capture side of the view's state: the channel set and its sensors, the
// rate and time of the capture, the capture and link state, and the sample
// store with its write positions. The view inherits it, so these members keep
// the names the rest of the program knows them by, while the logic that works
// on them (capture step, rates, decoding, files) can be written and tested
// without a window.
//
// Members that the reader thread and the GUI thread both use are atomics.
#include "acquisition/CBuffer.h"
#include "acquisition/ChannelTypes.h"
#include "acquisition/SampleStore.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

class CAcquisitionContext;

/// Capture state (m_nDrawState).
enum EDrawState : int { DRAW_NONE = 0, DRAW_RUNNING = 1, DRAW_STOPPED = 2 };

/// The store's refusal of a capture longer than it holds: the samples asked
/// for and the capacity, with thousands separators whatever the user's locale.
QString TooManySamplesText(long long nSamples, int nCapacity);

class CCaptureState {
public:
    explicit CCaptureState(int nStoreCapacity = CSampleStore::DEFAULT_CAPACITY);
    CCaptureState(const CCaptureState&) = delete;
    CCaptureState& operator=(const CCaptureState&) = delete;

    // --- Channel set and sensors -------------------------------------------
    std::array<std::atomic<int>, CHANNEL_COUNT> m_abChannelOn{};
    std::array<CChannelUnitInfo, CHANNEL_COUNT> m_aChannelUnit{};
    std::array<QString, CHANNEL_COUNT> m_strSensorName;
    std::array<QString, CHANNEL_COUNT> m_strSensorNameEx;
    std::array<QString, CHANNEL_COUNT> m_strGroupName;
    // Written by the frame parser on the reader thread, read on the GUI thread.
    std::array<std::atomic<int>, CHANNEL_COUNT> m_anSensorGroup{};
    std::array<std::atomic<int>, CHANNEL_COUNT> m_anDeviceSensorId{};
    std::array<WORD, CHANNEL_COUNT> m_anSensorIndex{};
    std::array<WORD, CHANNEL_COUNT> m_anUvfSerial{};
    std::array<int, CHANNEL_COUNT> m_anChannelOption{2, 2, 2, 2};
    std::array<BYTE, CHANNEL_COUNT> m_abChannelRange{};
    /// The group (from 0) and id of the sensor the user chose by hand for a
    /// channel (id 0: none). The parser overwrites m_anSensorGroup with what
    /// the interface reports; the set-up frame sends this group while the
    /// channel still carries the chosen id.
    std::array<int, CHANNEL_COUNT> m_anHandChoiceGroup{};
    std::array<int, CHANNEL_COUNT> m_anHandChoiceId{};
    std::array<BYTE, 8> m_abChannelSetup{};
    int m_nSetupSpecial1 = -1;
    int m_nSetupSpecial2 = -1;
    std::array<BYTE, CHANNEL_COUNT> m_ab16BitChannel{};
    // Set by Invert Data on the GUI thread, read by the conversion on both threads.
    std::array<std::atomic<BYTE>, CHANNEL_COUNT> m_abChannelInverted{};
    std::array<int, CHANNEL_COUNT> m_anFormulaKind{};
    std::array<int, CHANNEL_COUNT> m_anIdentifiedCode{};
    std::array<QString, CHANNEL_COUNT> m_strIdentifiedName;
    int m_nCurChannel = 0;
    int m_nChannelCombo = -1;
    std::atomic<BYTE> m_bSumChannel{0};
    std::atomic<int> m_nSumSourceA{0};
    std::atomic<int> m_nSumSourceB{0};
    std::atomic<int> m_nSumTarget{0};

    // --- Rate and time ------------------------------------------------------
    std::atomic<float> m_fSampleRate{1000.0f};
    int m_nRateCode = 1000;
    BYTE m_nDeviceRateCode = 4;
    int m_nDuration = 1;
    BYTE m_nTimeIndex = 1;
    std::atomic<int> m_nTotalSamples{1000};
    std::atomic<int> m_nSamplesPerTick{100};
    std::atomic<int> m_bAutoStop{0};
    int m_bTimeChanged = 0;
    int m_nMedianBlock = 0;

    // --- Capture and link state --------------------------------------------
    std::atomic<BYTE> m_bCapturing{0};
    std::atomic<int> m_nDrawState{DRAW_NONE};
    std::atomic<int> m_nSampleCount{0};
    std::atomic<int> m_bReaderSuspended{0};
    std::atomic<int> m_nDeviceType{2};
    std::atomic<BYTE> m_bDisconnected{0};
    std::atomic<BYTE> m_bLinkOpen{0};
    /// Set by the reader when the link it reads dies; the link watchdog takes
    /// it and ends the capture that was running, even when the interface is
    /// back by the time it looks.
    std::atomic<BYTE> m_bLinkLost{0};
    std::atomic<BYTE> m_bRfcommLink{0};
    std::atomic<BYTE> m_bQueryStatusDue{1};
    int m_nLinkMissed = 0;
    BYTE m_bSensorDialogOpen = 0;
    COLORREF m_clrLinkIndicator = 0;
    BYTE m_bLinkBlink = 0;
    QString m_strLinkError;
    std::atomic<BYTE> m_bBatteryLow{0};
    std::atomic<BYTE> m_bStartAcked{0};
    std::atomic<BYTE> m_bIdentifyPending{0};
    /// Written by the parser, read by the link watchdog.
    std::atomic<int> m_nDeviceUvfVersion{0};
    BYTE m_bUvfUploading = 0;
    /// Read by the parser (whether a chunk request is wanted) and by identification.
    std::atomic<int> m_nUvfUploadState{0};
    std::atomic<int> m_nSamplesPerHidFrame{1};
    std::atomic<BYTE> m_bRemoteLogLoading{0};
    std::atomic<int> m_nRemoteLogSamples{0};

    // --- Device identity and set-up options read and written by the frames
    std::atomic<BYTE> m_bViSensor{0};
    std::atomic<int> m_nViSelection{0};
    std::atomic<BYTE> m_b3AxisSensor{0};
    std::array<BYTE, CHANNEL_COUNT> m_ab3AxisChoice{};
    std::atomic<BYTE> m_b3AxisDialogPending{0};
    std::array<BYTE, CHANNEL_COUNT> m_abDigitalChannel{};
    int m_nSetupOption = 0;
    int m_nReplyCount = 0;
    std::array<BYTE, 24> m_abSensorIdReply{};
    std::atomic<BYTE> m_bUnitMode{0};

    // --- Per-channel processing shared by the capture step and the conversion
    // Zeroing and equalising.
    std::array<std::atomic<BYTE>, CHANNEL_COUNT> m_abZeroOn{};
    std::array<std::atomic<BYTE>, CHANNEL_COUNT> m_abZeroPending{};
    std::array<std::atomic<float>, CHANNEL_COUNT> m_afZeroOffset{};
    std::atomic<BYTE> m_bZeroing{0};
    std::atomic<BYTE> m_bBleZeroing{0};
    std::atomic<BYTE> m_bEqualizeOn{0};
    std::atomic<int> m_nEqualizeState{0};
    std::array<BYTE, CHANNEL_COUNT> m_abEqualizeChannel{};
    std::array<std::atomic<float>, CHANNEL_COUNT> m_afEqualizeReading{};
    std::array<std::atomic<float>, CHANNEL_COUNT> m_afEqualizeOffset{};
    // Sensor set-up that changes how counts become values.
    std::atomic<BYTE> m_bBleMode{0};
    std::atomic<BYTE> m_bSpecialSensor{0};
    float m_fDiscDiameter = 54.73f;
    float m_fCartScale = 0.0075f;
    std::array<float, CHANNEL_COUNT> m_afDropVolume{0.04f, 0.04f, 0.04f, 0.04f};
    std::array<int, CHANNEL_COUNT> m_anTwoPointA{};
    std::array<int, CHANNEL_COUNT> m_anTwoPointB{};
    std::atomic<BYTE> m_bWeatherSetUp{0};
    /// Hand-entered data is plotted: the store holds values x 1000.
    std::atomic<BYTE> m_bOwnDataPlotted{0};
    /// The current data has been saved (or there is nothing to save).
    std::atomic<BYTE> m_bDataSaved{1};

    // --- Sample store and positions ----------------------------------------
    CSampleStore m_aSampleStore;
    std::array<std::atomic<int>, CHANNEL_COUNT> m_anChannelStart{};
    /// The samples begin at step 0: set when a capture starts or a file is
    /// opened; the capture step clears it (reader thread) with the block that
    /// fills the ring, after which capture order starts behind the newest block.
    std::atomic<BYTE> m_bStoreFromZero{0};

    /// The store lock: held by the capture step (reader thread) for one pass
    /// in which it may store a block, and on the GUI thread while the store is
    /// cleared, while the display reads the store during a capture, and while
    /// a capture is prepared or has just stopped. So a block is never stored
    /// into a store being cleared or read, whatever the GUI set up before a
    /// start is seen by the reader, and whatever the reader did in a capture is
    /// done before the GUI sees it stopped. Never held per sample.
    [[nodiscard]] std::unique_lock<std::mutex> LockStore() const { return std::unique_lock(m_storeMutex); }

    /// Address of the sample half of a channel's first store step.
    double* m_pChannelStore(int ch) { return m_aSampleStore.ChannelStore(ch); }

    /// Sets the store's wrap length (samples per channel). Below 2 it becomes
    /// 2; above the store's capacity the choice is refused with a message and
    /// nothing changes. Returns whether the value was taken.
    bool SetTotalSamples(long long nSamples);

    /// The store step holding sample i (0 = oldest still held) of a channel,
    /// in capture order across the wrap.
    int CaptureOrderStep(int ch, int i) const;
    double CaptureOrderSample(int ch, int i) const {
        return m_aSampleStore.Sample(ch, CaptureOrderStep(ch, i));
    }

    /// The part of clearing the capture that needs no window: the ring buffers
    /// and stored samples of the active channels and the write positions.
    /// Takes the store lock.
    void ClearCaptureStore(CAcquisitionContext& context);
    /// Steps 0 .. n - 1 of each channel that the next ClearCaptureStore
    /// leaves as they are, because a load writes every one of them right
    /// after it: their pages stay committed, so a second load does not pay
    /// for fresh ones. Whoever sets them sets them back to 0 after the clear.
    std::array<int, CHANNEL_COUNT> m_anClearKeeps{};

    /// Restores the channel set to its empty state (all channels inactive,
    /// no groups, ranges or list positions, default group and sensor names).
    void ResetChannelSet();

    /// The number of active channels.
    int ActiveChannelCount() const;

private:
    mutable std::mutex m_storeMutex;
};

/// The range a channel's axis and dial show: an inverted channel's readings
/// are multiplied by -1, so its record range [min, max] is shown as
/// [-max, -min] and the trace stays on screen.
inline std::pair<double, double> ChannelDisplayRange(const CCaptureState& st, int ch) {
    const CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
    if (st.m_abChannelInverted[ch].load(std::memory_order_relaxed) != 0)
        return {-static_cast<double>(unit.fMax), -static_cast<double>(unit.fMin)};
    return {unit.fMin, unit.fMax};
}
