#pragma once
// The capture step: when every channel fed by the device holds a block in its
// ring buffer, one block per active channel moves into the sample store, and
// the values some sensors need are derived on the way (drop counts, edge
// timing, the sum channel, the dew point, stimulus pulses); zeroing and
// equalising are measured. After the block it decides whether the capture is
// over (a timed capture, a finished remote-log download, a finished zeroing
// run).
//
// The step runs on the reader thread. It never touches a widget, timer or
// sound itself: everything the GUI thread must do goes to an ICaptureStepSink,
// whose implementation in the view posts it to the GUI thread.
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/SampleStore.h"
#include "platform/BasicTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

/// Stimulus kinds (index into m_abStimulusSound / m_anStimulusChannel).
constexpr int STIMULUS_RANDOM_PULSE = 0;
constexpr int STIMULUS_PULSE_TRAIN = 1;
/// Stimulus levels in the raw-count scale: 3.8 V and 0.1 V.
constexpr double STIMULUS_HIGH = 3112.96;
constexpr double STIMULUS_LOW = 81.92;

/// Why the capture step asks for the capture to stop.
enum class ECaptureStopReason {
    /// A "Stop after" capture reached its planned number of samples (the step also beeps).
    AutoStop,
    /// A remote-log download has all the samples it expected (or the store is
    /// full); once the capture has stopped, OnCaptureStopped clears m_bRemoteLogLoading.
    RemoteLogComplete,
    /// A wired zeroing run has measured its offsets (the step also beeps).
    ZeroingComplete,
    /// A zeroing run started for Bluetooth units has finished (the step also
    /// beeps); the GUI shows "Sensor zeroed!" and starts the graph afresh.
    BleZeroingComplete,
};

/// What the GUI thread must do for the capture step. Every call comes from the
/// reader thread; implementations post to the GUI thread and return at once.
class ICaptureStepSink {
public:
    virtual ~ICaptureStepSink() = default;
    /// A block is in the store: rebuild the screen points and series and repaint.
    virtual void BlockStored() = 0;
    /// Stop the capture (ToggleCapture). Asked once per capture; no further
    /// block is stored until the next capture is prepared.
    virtual void RequestStopCapture(ECaptureStopReason eReason) = 0;
    /// The default system beep.
    virtual void Beep() = 0;
    /// Play the stimulus sound (xpding.wav of the install folder), asynchronously.
    virtual void PlayStimulusSound() = 0;
};

/// Per-capture state of the step. The view inherits it beside CCaptureState,
/// so its members keep the names the rest of the program knows.
struct CCaptureStepState {
    // Drop counter.
    std::array<int, CHANNEL_COUNT> m_anDropCount{};
    std::array<BYTE, CHANNEL_COUNT> m_abDropLevelHigh{1, 1, 1, 1};
    // Edge timing.
    std::array<int, CHANNEL_COUNT> m_anEdgeCount{};
    std::array<int, CHANNEL_COUNT> m_anEdgeLastRaw{};
    std::array<float, CHANNEL_COUNT> m_afEdgeValue{};
    std::array<int, CHANNEL_COUNT> m_anEdgeSamples{};
    // Stimulus: [0] random pulse, [1] pulse train.
    std::array<std::atomic<BYTE>, 2> m_abStimulusSound{};
    std::array<std::atomic<int>, 2> m_anStimulusChannel{};
    double m_dRandomPulseTime = 3.0;
    float m_fStimulusTime = 0.0f;
    BYTE m_bStimulusActive = 0;
    float m_fPulseTime = 0.0f;
    std::atomic<BYTE> m_bStimulusSoundPlayed{0};
    /// The channels' sensor codes as the capture started (PrepareCapture): the
    /// step works with these, never with the channel records the GUI edits.
    std::array<int, CHANNEL_COUNT> m_anCaptureSensorCode{};
    /// Bytes asked of the link in the current reader pass.
    int m_nReadBlock = 4096;
    /// Blocks stored in the current capture, and in the current zeroing run.
    std::atomic<int> m_nCaptureBlocks{0};
    std::atomic<int> m_nZeroingBlocks{0};
    /// The step has asked the GUI to stop the capture and stores nothing more.
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<int> m_nStopReason{-1};
    /// Per channel: what its ring buffer had been offered when the capture
    /// started, and the samples the step has taken from it since.
    std::array<unsigned long long, CHANNEL_COUNT> m_anOfferedAtStart{};
    std::array<long long, CHANNEL_COUNT> m_anSamplesTaken{};
};

class CCaptureStep {
public:
    /// The view's conversion from volts to the channel's physical value.
    using ConvertFn = std::function<double(int nChannel, double dVolts)>;

    /// Blocks of a zeroing run after which it ends.
    static constexpr int ZEROING_BLOCKS = 5;

    CCaptureStep(CCaptureState& state, CCaptureStepState& stepState, CAcquisitionContext& context,
                 ICaptureStepSink& sink, ConvertFn fnConvert);

    /// Seeds the random pulse times (tests); without it they come from std::random_device.
    void SeedRandom(std::uint32_t nSeed) { m_rng.seed(nSeed); }

    /// Capture start (GUI thread, before the capture runs): zeroes the drop
    /// counts and the edge timing, draws the random pulse time when that
    /// stimulus is on, clears the stimulus sound mark and the block counters,
    /// and takes the channels' sensor codes for the capture. Under the store
    /// lock, so the reader sees all of it with the capture's first block.
    void PrepareCapture();
    /// Capture stop (GUI thread, whoever stopped it, after the draw state has
    /// left "running"): a zeroing run is over whether or not it finished, so
    /// nothing waits on it for ever; channels still waiting for their zero
    /// offset are no longer waiting. After a finished remote-log download the
    /// download flag is cleared. It takes the store lock, so a block the
    /// reader was still storing is complete when it returns.
    void OnCaptureStopped();

    /// The samples per channel the next block holds (0 when none is due).
    int NextBlockLength() const;
    /// Whether every active channel fed by the device holds the next block.
    bool IsBlockComplete() const;
    /// Samples the channels fed by the device still lack for the next block
    /// (the most any of them lacks): 0 when it is complete, -1 when no block
    /// is awaited from the device.
    int SamplesMissing() const;
    /// One pass of the capture decisions (reader thread): when a capture runs
    /// and a block is complete, store it, count it and decide about stopping.
    /// While a capture runs the pass holds the store lock. Returns whether a
    /// block was stored.
    bool ProcessBlock();
    /// The end of a capture that the step did not end itself (Stop, a lost
    /// link), once the decoder passes nothing more on (GUI thread): the
    /// samples the ring buffers still hold, fewer than a block, go to the store
    /// as one short last block, so that the capture keeps every sample that
    /// arrived. A capture the step ended (its time was up, a download or a
    /// zeroing run was complete) keeps exactly what it has. Returns the
    /// samples per channel stored.
    int StoreLastSamples();
    /// Samples per channel (the most of any channel fed by the device) that
    /// reached the ring buffers during the capture and are not in the store:
    /// refused by a full ring buffer, or thrown away with it. Samples of a
    /// round the interface had not finished (at most one a channel) do not
    /// count. A capture the step ended itself gives 0: it leaves the samples
    /// after its end unused on purpose (its refused ones are in the ring
    /// buffers' Dropped()). Meant for after StoreLastSamples.
    long long LostSamples() const;

    /// Draws the time of the random pulse: uniform between 2 and 4 seconds.
    double DrawRandomPulseTime();

private:
    bool IsDeviceFed(int ch) const;
    void CaptureTick(int n);
    void FillStimulus(int nKind, int nPos, int n, int nTotal, float fRate);
    void CountDrops(int ch, int n, bool bFirstStep);
    void TimeEdges(int ch, int nCode, int n, float fRate);
    void StoreBlock(int ch, int nPos, int n, int nTotal);
    double BlockMean(int ch, int n) const;
    void RequestStop(ECaptureStopReason eReason, bool bBeep);

    CCaptureState& m_state;
    CCaptureStepState& m_step;
    CAcquisitionContext& m_context;
    ICaptureStepSink& m_sink;
    ConvertFn m_fnConvert;
    std::mt19937 m_rng;
    /// One block per channel, in store-step layout so that the ring buffer can
    /// pop into it; grown only when the block length grows.
    std::array<std::vector<CSampleEntry>, CHANNEL_COUNT> m_aBlock;
};
