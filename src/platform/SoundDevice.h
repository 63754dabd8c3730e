#pragma once
// The sound card, behind two small interfaces: a player for whole WAV files
// (once or looped) and an input that hands recorded buffers over. Both live
// on the GUI thread and report there. The real ones use Qt Multimedia; the
// tests use the fakes in platform/testing.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    /// Plays a whole WAV file held in memory (header included). bLoop repeats
    /// it until Stop. A sound already playing on this player stops first.
    /// False (with the reason) when it cannot start.
    virtual bool Play(const QByteArray& wavFile, bool bLoop, QString& strError) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    /// Called once when a sound played once has ended or broken off (not after Stop).
    std::function<void()> m_fnFinished;
};

class ISoundInput {
public:
    virtual ~ISoundInput() = default;
    /// A recording device is there.
    virtual bool HasDevice() const = 0;
    /// Opens the default input for 16-bit samples at nRate, two channels when
    /// the device has them, else one, and starts recording. False with the
    /// reason when it cannot.
    virtual bool Start(int nRate, QString& strError) = 0;
    /// Stops and closes the input; nothing is delivered after it.
    virtual void Stop() = 0;
    /// Recorded bytes as they arrive (any length, frames may be split across
    /// calls), with the number of interleaved channels.
    std::function<void(const QByteArray& data, int nChannels)> m_fnData;
};

/// The format of a WAV file's samples and where they lie.
struct CWavFormat {
    int nChannels = 0;
    int nRate = 0;
    int nBits = 0;
    qsizetype nDataOffset = 0;
    qsizetype nDataBytes = 0;
};
/// Reads a PCM WAV header (the chunks up to "data"). False when the bytes
/// are no 16-bit PCM WAV file.
bool ParseWavHeader(const QByteArray& wavFile, CWavFormat& format);

/// The sound card through Qt Multimedia.
std::unique_ptr<ISoundPlayer> CreateSoundPlayer();
std::unique_ptr<ISoundInput> CreateSoundInput();
