#include "acquisition/CaptureStep.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr double VOLTS_PER_COUNT = 5.0 / 4096.0;
constexpr int EDGE_THRESHOLD = 2048;
constexpr int DROP_THRESHOLD = 3000;

// Sensor codes whose samples the step replaces by derived values: the drop
// counter (cumulative drop count), edge distance (metres) and the two edge
// velocity sensors (m/s).
constexpr int CODE_DROP_COUNTER = 100;
constexpr int CODE_EDGE_DISTANCE = 573;
constexpr int CODE_EDGE_VELOCITY = 659;
constexpr int CODE_EDGE_VELOCITY_2 = 684;
// The sensor code whose channel the decoder never feeds.
constexpr int CODE_NO_DEVICE_SAMPLES = 11;

// A stored sample as an integer count; anything that is not a number in the
// int range counts as 0.
int ToCount(double d) {
    if (!(d > static_cast<double>(INT_MIN) && d < static_cast<double>(INT_MAX))) return 0;
    return static_cast<int>(d);
}

int Wrap(long long n, int nTotal) {
    long long r = n % nTotal;
    if (r < 0) r += nTotal;
    return static_cast<int>(r);
}

} // namespace

CCaptureStep::CCaptureStep(CCaptureState& state, CCaptureStepState& stepState, CAcquisitionContext& context,
                           ICaptureStepSink& sink, ConvertFn fnConvert)
    : m_state(state), m_step(stepState), m_context(context), m_sink(sink), m_fnConvert(std::move(fnConvert)),
      m_rng(std::random_device{}()) {
    if (!m_fnConvert) m_fnConvert = [](int, double dVolts) { return dVolts; };
}

double CCaptureStep::DrawRandomPulseTime() {
    return std::uniform_real_distribution<double>(2.0, 4.0)(m_rng);
}

void CCaptureStep::PrepareCapture() {
    const auto lock = m_state.LockStore();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_step.m_anCaptureSensorCode[ch] = m_state.m_aChannelUnit[ch].nSensorCode;
    m_step.m_anDropCount.fill(0);
    m_step.m_anEdgeCount.fill(0);
    m_step.m_anEdgeLastRaw.fill(0);
    m_step.m_anEdgeSamples.fill(0);
    if (m_step.m_abStimulusSound[STIMULUS_RANDOM_PULSE]) m_step.m_dRandomPulseTime = DrawRandomPulseTime();
    m_step.m_bStimulusSoundPlayed = 0;
    m_step.m_nCaptureBlocks = 0;
    m_step.m_nZeroingBlocks = 0;
    m_step.m_nStopReason = -1;
    m_step.m_bStopRequested = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_step.m_anOfferedAtStart[ch] = m_context.m_aChannelFifo[ch].Offered();
    m_step.m_anSamplesTaken.fill(0);
}

void CCaptureStep::OnCaptureStopped() {
    const auto lock = m_state.LockStore();
    m_state.m_bZeroing = 0;
    m_state.m_bBleZeroing = 0;
    for (auto& b : m_state.m_abZeroPending)
        b = 0;
    if (m_step.m_nStopReason == static_cast<int>(ECaptureStopReason::RemoteLogComplete))
        m_state.m_bRemoteLogLoading = 0;
}

bool CCaptureStep::IsDeviceFed(int ch) const {
    if (!m_state.m_abChannelOn[ch]) return false;
    if (m_state.m_bSumChannel && m_state.m_nSumTarget == ch) return false;
    // The decoder gives a channel with this sensor no samples of the device
    // (it skips it in its round); waiting for them would stall the capture.
    if (m_step.m_anCaptureSensorCode[ch] == CODE_NO_DEVICE_SAMPLES) return false;
    for (int k = 0; k < 2; ++k) {
        if (m_step.m_abStimulusSound[k] && m_step.m_anStimulusChannel[k] == ch) return false;
    }
    return true;
}

int CCaptureStep::NextBlockLength() const {
    if (m_state.m_nDrawState != DRAW_RUNNING || m_step.m_bStopRequested) return 0;
    const int nTotal = std::clamp<int>(m_state.m_nTotalSamples, 1, m_state.m_aSampleStore.Capacity());
    const int nCount = m_state.m_nSampleCount;
    long long n = std::max<int>(1, m_state.m_nSamplesPerTick);
    if (m_state.m_bRemoteLogLoading) {
        // A download fills the store once from step 0; its last block may be short.
        const long long nEnd = std::min<long long>(m_state.m_nRemoteLogSamples, nTotal);
        n = std::min(n, nEnd - nCount);
    } else if (m_state.m_bAutoStop && !m_state.m_bZeroing) {
        // A timed capture ends exactly at its planned count; it never wraps.
        n = std::min<long long>(n, static_cast<long long>(nTotal) - nCount);
    }
    return n > 0 ? static_cast<int>(n) : 0;
}

bool CCaptureStep::IsBlockComplete() const {
    const int n = NextBlockLength();
    if (n <= 0) return false;
    bool bAnyFed = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!IsDeviceFed(ch)) continue;
        bAnyFed = true;
        if (m_context.m_aChannelFifo[ch].Count() < static_cast<unsigned>(n)) return false;
    }
    return bAnyFed;
}

int CCaptureStep::SamplesMissing() const {
    const int n = NextBlockLength();
    if (n <= 0) return -1;
    int nMissing = -1;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!IsDeviceFed(ch)) continue;
        const unsigned nHeld = m_context.m_aChannelFifo[ch].Count();
        nMissing = std::max(nMissing, nHeld >= static_cast<unsigned>(n) ? 0 : n - static_cast<int>(nHeld));
    }
    return nMissing;
}

void CCaptureStep::RequestStop(ECaptureStopReason eReason, bool bBeep) {
    if (m_step.m_bStopRequested.exchange(true)) return;
    m_step.m_nStopReason = static_cast<int>(eReason);
    m_sink.RequestStopCapture(eReason);
    if (bBeep) m_sink.Beep();
}

bool CCaptureStep::ProcessBlock() {
    if (m_state.m_nDrawState != DRAW_RUNNING) {
        // The stop that was asked for has happened.
        m_step.m_bStopRequested = false;
        return false;
    }
    if (m_step.m_bStopRequested) return false;

    // One lock per pass, never per sample. The GUI may have stopped the
    // capture while this pass waited for the lock.
    const auto lock = m_state.LockStore();
    if (m_state.m_nDrawState != DRAW_RUNNING) return false;

    const int n = NextBlockLength();
    bool bStored = false;
    if (n > 0) {
        if (!IsBlockComplete()) return false;
        CaptureTick(n);
        const int nTotal = std::clamp<int>(m_state.m_nTotalSamples, 1, m_state.m_aSampleStore.Capacity());
        const long long nCount = static_cast<long long>(m_state.m_nSampleCount) + n;
        m_state.m_nSampleCount = static_cast<int>(std::min<long long>(nCount, nTotal));
        ++m_step.m_nCaptureBlocks;
        if (m_state.m_bZeroing) ++m_step.m_nZeroingBlocks;
        m_sink.BlockStored();
        bStored = true;
    }

    // Decisions after the block.
    const int nCount = m_state.m_nSampleCount;
    const int nTotal = std::clamp<int>(m_state.m_nTotalSamples, 1, m_state.m_aSampleStore.Capacity());
    if (m_state.m_bRemoteLogLoading) {
        if (nCount >= m_state.m_nRemoteLogSamples || nCount >= nTotal)
            RequestStop(ECaptureStopReason::RemoteLogComplete, false);
    } else if (m_state.m_bZeroing) {
        if (m_step.m_nZeroingBlocks >= ZEROING_BLOCKS) {
            m_state.m_bZeroing = 0;
            if (m_state.m_bBleZeroing) {
                m_state.m_bBleZeroing = 0;
                RequestStop(ECaptureStopReason::BleZeroingComplete, true);
            } else {
                RequestStop(ECaptureStopReason::ZeroingComplete, true);
            }
        }
    } else if (m_state.m_bAutoStop && nCount >= nTotal) {
        RequestStop(ECaptureStopReason::AutoStop, true);
    }
    return bStored;
}

int CCaptureStep::StoreLastSamples() {
    const auto lock = m_state.LockStore();
    if (m_state.m_nDrawState != DRAW_RUNNING || m_step.m_bStopRequested) return 0;
    int nStored = 0;
    for (;;) {
        // What every channel fed by the device holds, at most what the capture still takes.
        long long n = NextBlockLength();
        bool bAnyFed = false;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!IsDeviceFed(ch)) continue;
            bAnyFed = true;
            n = std::min<long long>(n, m_context.m_aChannelFifo[ch].Count());
        }
        if (!bAnyFed || n <= 0) break;
        CaptureTick(static_cast<int>(n));
        const int nTotal = std::clamp<int>(m_state.m_nTotalSamples, 1, m_state.m_aSampleStore.Capacity());
        m_state.m_nSampleCount =
            static_cast<int>(std::min<long long>(static_cast<long long>(m_state.m_nSampleCount) + n, nTotal));
        ++m_step.m_nCaptureBlocks;
        nStored += static_cast<int>(n);
    }
    if (nStored > 0) m_sink.BlockStored();
    return nStored;
}

long long CCaptureStep::LostSamples() const {
    // A capture the step ended leaves the samples after its end unused on purpose.
    if (m_step.m_nStopReason.load() >= 0) return 0;
    const auto lock = m_state.LockStore();
    long long nLost = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!IsDeviceFed(ch)) continue;
        const CChannelFifo& fifo = m_context.m_aChannelFifo[ch];
        const long long nHeld = fifo.Count();
        const long long n = static_cast<long long>(fifo.Offered() - m_step.m_anOfferedAtStart[ch]) -
                            m_step.m_anSamplesTaken[ch] - (nHeld <= 1 ? nHeld : 0);
        nLost = std::max(nLost, n);
    }
    return nLost;
}

void CCaptureStep::CaptureTick(int n) {
    const int nTotal = std::clamp<int>(m_state.m_nTotalSamples, 1, m_state.m_aSampleStore.Capacity());
    const int nTick = std::max<int>(1, m_state.m_nSamplesPerTick);
    const bool bRemote = m_state.m_bRemoteLogLoading;
    float fRate = m_state.m_fSampleRate;
    if (!(fRate > 0.0f)) fRate = 1.0f;
    const bool bSecondBlock = m_step.m_nCaptureBlocks == 1;

    std::array<bool, CHANNEL_COUNT> abFilled{};
    std::array<int, CHANNEL_COUNT> anPos{};
    std::array<int, CHANNEL_COUNT> anCode{};

    // Where each active channel's block goes, and where it comes from.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_state.m_abChannelOn[ch]) continue;
        auto& block = m_aBlock[ch];
        if (block.size() < static_cast<std::size_t>(n)) block.resize(static_cast<std::size_t>(n));
        anCode[ch] = m_step.m_anCaptureSensorCode[ch];
        const long long nStart = m_state.m_anChannelStart[ch];
        anPos[ch] = bRemote ? Wrap(nStart, nTotal) : Wrap(nStart + nTick, nTotal);

        if (m_step.m_abStimulusSound[STIMULUS_RANDOM_PULSE] &&
            m_step.m_anStimulusChannel[STIMULUS_RANDOM_PULSE] == ch) {
            FillStimulus(STIMULUS_RANDOM_PULSE, anPos[ch], n, nTotal, fRate);
            abFilled[ch] = true;
        } else if (m_step.m_abStimulusSound[STIMULUS_PULSE_TRAIN] &&
                   m_step.m_anStimulusChannel[STIMULUS_PULSE_TRAIN] == ch) {
            FillStimulus(STIMULUS_PULSE_TRAIN, anPos[ch], n, nTotal, fRate);
            abFilled[ch] = true;
        } else if (IsDeviceFed(ch)) {
            abFilled[ch] = m_context.m_aChannelFifo[ch].Pop(&block[0].dSample, static_cast<unsigned>(n)) ==
                           static_cast<unsigned>(n);
            if (abFilled[ch]) m_step.m_anSamplesTaken[ch] += n;
        }
    }

    // The sum channel holds the sum of its two sources' counts.
    if (m_state.m_bSumChannel) {
        const int t = m_state.m_nSumTarget, a = m_state.m_nSumSourceA, b = m_state.m_nSumSourceB;
        auto valid = [](int ch) { return ch >= 0 && ch < CHANNEL_COUNT; };
        if (valid(t) && valid(a) && valid(b) && m_state.m_abChannelOn[t] && abFilled[a] && abFilled[b] &&
            t != a && t != b) {
            for (int i = 0; i < n; ++i)
                m_aBlock[t][i].dSample = m_aBlock[a][i].dSample + m_aBlock[b][i].dSample;
            abFilled[t] = true;
        }
    }

    const bool bEqualizing = m_state.m_bEqualizeOn && m_state.m_nEqualizeState == 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!abFilled[ch]) continue;
        if (anCode[ch] == CODE_DROP_COUNTER)
            CountDrops(ch, n, ch == 0 && m_state.m_bStoreFromZero && anPos[ch] == 0);
        // Zeroing measures the capture's second block.
        if (m_state.m_abZeroOn[ch] == 1 && m_state.m_abZeroPending[ch] && bSecondBlock) {
            const double dMean = BlockMean(ch, n);
            m_state.m_afZeroOffset[ch] = 0.0f;
            m_state.m_afZeroOffset[ch] = static_cast<float>(m_fnConvert(ch, dMean * VOLTS_PER_COUNT));
            m_state.m_abZeroPending[ch] = 0;
        }
        if (bEqualizing)
            m_state.m_afEqualizeReading[ch] =
                static_cast<float>(m_fnConvert(ch, BlockMean(ch, n) * VOLTS_PER_COUNT));
    }

    // Equalising completes with the first block: each member's offset from the set's mean.
    if (bEqualizing) {
        m_state.m_nEqualizeState = 1;
        int nMembers = 0;
        double dSum = 0.0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (m_state.m_abEqualizeChannel[ch] != 1) continue;
            ++nMembers;
            dSum += m_state.m_afEqualizeReading[ch];
        }
        if (nMembers >= 2) {
            const double dMean = dSum / nMembers;
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                if (m_state.m_abEqualizeChannel[ch] == 1)
                    m_state.m_afEqualizeOffset[ch] =
                        static_cast<float>(m_state.m_afEqualizeReading[ch] - dMean);
            }
        }
    }

    // Dew point of the weather unit on channel 3, from the humidity on channel 1
    // and the temperature on channel 4.
    if (m_state.m_bWeatherSetUp && abFilled[2] && abFilled[0] && abFilled[3]) {
        for (int i = 0; i < n; ++i) {
            const double dT = m_fnConvert(3, ToCount(m_aBlock[3][i].dSample) * VOLTS_PER_COUNT);
            const double dH = m_fnConvert(0, ToCount(m_aBlock[0][i].dSample) * VOLTS_PER_COUNT);
            m_aBlock[2][i].dSample = (dH / 5.0 + (dT - 20.0)) * 4096.0 / 5.0;
        }
    }

    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!abFilled[ch]) continue;
        if (anCode[ch] == CODE_EDGE_VELOCITY || anCode[ch] == CODE_EDGE_VELOCITY_2 ||
            anCode[ch] == CODE_EDGE_DISTANCE)
            TimeEdges(ch, anCode[ch], n, fRate);
    }

    bool bReachedEnd = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_state.m_abChannelOn[ch]) continue;
        if (abFilled[ch]) StoreBlock(ch, anPos[ch], n, nTotal);
        // The channel start is the first step of the latest full block, so that
        // start + block length is always one past the newest sample.
        if (bRemote)
            m_state.m_anChannelStart[ch] = std::min(anPos[ch] + n, nTotal);
        else
            m_state.m_anChannelStart[ch] = Wrap(static_cast<long long>(anPos[ch]) + n - nTick, nTotal);
        if (static_cast<long long>(anPos[ch]) + n >= nTotal) bReachedEnd = true;
    }
    // A block that reaches the store's last step fills the ring: from now on
    // the oldest sample held follows the newest block, not step 0. This is
    // decided here, with the block, so that readers never see the ring full
    // and still read from step 0, however many blocks they let pass between
    // two looks. A download fills the store once from step 0 and never wraps.
    if (bReachedEnd && !bRemote) m_state.m_bStoreFromZero = 0;
}

void CCaptureStep::FillStimulus(int nKind, int nPos, int n, int nTotal, float fRate) {
    auto& block = m_aBlock[m_step.m_anStimulusChannel[nKind]];
    if (nKind == STIMULUS_RANDOM_PULSE) {
        const double dPulse = m_step.m_dRandomPulseTime;
        int nStep = nPos;
        for (int i = 0; i < n; ++i) {
            const double t = nStep / static_cast<double>(fRate);
            if (t > dPulse - 0.2 && !m_step.m_bStimulusSoundPlayed) {
                m_step.m_bStimulusSoundPlayed = 1;
                m_sink.PlayStimulusSound();
            }
            block[i].dSample = (t > dPulse && t < dPulse + 0.2) ? STIMULUS_HIGH : STIMULUS_LOW;
            if (++nStep == nTotal) nStep = 0;
        }
        return;
    }
    // Pulse train: each second the sound starts 100 ms before a 200 ms pulse.
    const float fStepMs = 1000.0f / fRate;
    for (int i = 0; i < n; ++i) {
        m_step.m_fStimulusTime += fStepMs;
        if (m_step.m_fStimulusTime >= 900.0f && !m_step.m_bStimulusSoundPlayed) {
            m_step.m_bStimulusSoundPlayed = 1;
            m_sink.PlayStimulusSound();
        }
        if (m_step.m_fStimulusTime >= 1000.0f) {
            m_step.m_fStimulusTime = 0.0f;
            m_step.m_bStimulusActive = 1;
            m_step.m_fPulseTime = 0.0f;
        }
        if (m_step.m_bStimulusActive) {
            m_step.m_fPulseTime += fStepMs;
            if (m_step.m_fPulseTime >= 200.0f) {
                m_step.m_bStimulusActive = 0;
                m_step.m_bStimulusSoundPlayed = 0;
            }
            block[i].dSample = STIMULUS_HIGH;
        } else {
            block[i].dSample = STIMULUS_LOW;
        }
    }
}

void CCaptureStep::CountDrops(int ch, int n, bool bFirstStep) {
    auto& block = m_aBlock[ch];
    // The first sample of a drop-counter capture on channel 1 repeats the second.
    if (bFirstStep && n >= 2) block[0].dSample = block[1].dSample;
    for (int i = 0; i < n; ++i) {
        const int v = static_cast<WORD>(ToCount(block[i].dSample));
        if (v < DROP_THRESHOLD && m_step.m_abDropLevelHigh[ch]) {
            ++m_step.m_anDropCount[ch];
            m_step.m_abDropLevelHigh[ch] = 0;
        } else if (v >= DROP_THRESHOLD && !m_step.m_abDropLevelHigh[ch]) {
            m_step.m_abDropLevelHigh[ch] = 1;
        }
        block[i].dSample = m_step.m_anDropCount[ch];
    }
}

void CCaptureStep::TimeEdges(int ch, int nCode, int n, float fRate) {
    auto& block = m_aBlock[ch];
    const float fScale = m_state.m_fCartScale;
    for (int i = 0; i < n; ++i) {
        const int s = ToCount(block[i].dSample);
        // Samples since the last edge, this one included.
        if (m_step.m_anEdgeSamples[ch] < INT_MAX) ++m_step.m_anEdgeSamples[ch];
        if (s >= EDGE_THRESHOLD && m_step.m_anEdgeLastRaw[ch] < EDGE_THRESHOLD) {
            ++m_step.m_anEdgeCount[ch];
            if (nCode != CODE_EDGE_DISTANCE) {
                // A speed needs two edges: the first only starts the count.
                if (m_step.m_anEdgeCount[ch] >= 2) {
                    const double u = m_step.m_anEdgeSamples[ch] / static_cast<double>(fRate);
                    m_step.m_afEdgeValue[ch] = u > 0.0 ? static_cast<float>(fScale / u) : 0.0f;
                }
                m_step.m_anEdgeSamples[ch] = 0;
            }
        }
        if (nCode == CODE_EDGE_DISTANCE)
            block[i].dSample = static_cast<double>(m_step.m_anEdgeCount[ch]) * fScale;
        else
            block[i].dSample = m_step.m_anEdgeCount[ch] >= 2 ? m_step.m_afEdgeValue[ch] : 0.0;
        m_step.m_anEdgeLastRaw[ch] = s;
    }
}

void CCaptureStep::StoreBlock(int ch, int nPos, int n, int nTotal) {
    CSampleEntry* pStore = m_state.m_aSampleStore.Channel(ch);
    const auto& block = m_aBlock[ch];
    int nStep = nPos;
    for (int i = 0; i < n; ++i) {
        pStore[nStep].dSample = block[i].dSample;
        if (++nStep == nTotal) nStep = 0;
    }
}

double CCaptureStep::BlockMean(int ch, int n) const {
    double dSum = 0.0;
    for (int i = 0; i < n; ++i)
        dSum += m_aBlock[ch][i].dSample;
    return n > 0 ? dSum / n : 0.0;
}
