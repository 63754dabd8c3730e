#pragma once
// Stand-ins for the sound card: a player that records what it was asked to
// play and ends a once-played sound when the test says so, and an input that
// delivers whatever bytes the test hands it.
#include "platform/SoundDevice.h"

#include <vector>

class CFakeSoundPlayer : public ISoundPlayer {
public:
    struct CPlay {
        QByteArray wav;
        bool bLoop = false;
    };
    bool Play(const QByteArray& wavFile, bool bLoop, QString& strError) override {
        if (m_bPlaying) ++m_nStops;
        m_bPlaying = false;
        if (m_bFailPlay) {
            strError = QStringLiteral("fake player refused");
            return false;
        }
        m_aPlays.push_back({wavFile, bLoop});
        m_bPlaying = true;
        return true;
    }
    void Stop() override {
        ++m_nStopCalls;
        if (m_bPlaying) ++m_nStops;
        m_bPlaying = false;
    }
    bool IsPlaying() const override { return m_bPlaying; }
    /// The once-played sound ends (or breaks off).
    void Finish() {
        m_bPlaying = false;
        if (m_fnFinished) m_fnFinished();
    }

    std::vector<CPlay> m_aPlays;
    bool m_bPlaying = false;
    bool m_bFailPlay = false;
    /// Sounds that were stopped while playing, and every Stop call.
    int m_nStops = 0;
    int m_nStopCalls = 0;
};

class CFakeSoundInput : public ISoundInput {
public:
    bool HasDevice() const override { return m_bHasDevice; }
    bool Start(int nRate, QString& strError) override {
        ++m_nStarts;
        m_nRate = nRate;
        if (!m_bHasDevice || m_bFailStart) {
            strError = QStringLiteral("fake input refused");
            return false;
        }
        m_bRunning = true;
        return true;
    }
    void Stop() override { m_bRunning = false; }
    /// The device records these bytes (only while started).
    void Deliver(const QByteArray& data, int nChannels = 2) {
        if (m_bRunning && m_fnData) m_fnData(data, nChannels);
    }

    bool m_bHasDevice = true;
    bool m_bFailStart = false;
    bool m_bRunning = false;
    int m_nStarts = 0;
    int m_nRate = 0;
};
