/*
 * Plays WAV files and records from the default input through Qt Multimedia, behind the player and
 * input interfaces. Play parses the header with ParseWavHeader and hands the sample bytes to a
 * CPcmSource, which the QAudioSink pulls from. The end of a once-played sound comes through the
 * sink's state signal. The input opens a QAudioSource and passes whatever its device has ready on
 * to m_fnData. Before Qt is first asked for a device, a short connection attempt to the sound
 * server decides whether asking is worthwhile.
 */
#include "platform/SoundDevice.h"

#include "resources/StringTable.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <dlfcn.h>

namespace {

// Little-endian 32-bit value at byte n, the order WAV headers use: bytes 44 AC 00 00 give
// 0x0000AC44, which is 44100. The caller keeps n + 3 inside the array.
std::uint32_t U32(const QByteArray& a, qsizetype n) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(a[n + i]);
    return v;
}

std::uint16_t U16(const QByteArray& a, qsizetype n) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(a[n]) |
                                      (static_cast<std::uint8_t>(a[n + 1]) << 8));
}

// Qt's sound back end looks for the sound server once, the first time it is
// asked for a device, and never again: asked while no server runs, it finds
// no device for the rest of the program's life, even after one has started.
// So until it has been asked, it is asked only when a server answers; each
// Speaker On or Turn Mic On without one looks again.
bool g_bQtAudioAsked = false;

// The few calls of the PulseAudio client library (which Qt's back end loads
// anyway) that tell whether a server answers; PipeWire answers them too.
struct CPulseProbe {
    using FnMainloopNew = void* (*)();
    using FnMainloopFree = void (*)(void*);
    using FnMainloopGetApi = void* (*)(void*);
    using FnMainloopIterate = int (*)(void*, int, int*);
    using FnContextNew = void* (*)(void*, const char*);
    using FnContextConnect = int (*)(void*, const char*, int, const void*);
    using FnContextGetState = int (*)(const void*);
    using FnContextVoid = void (*)(void*);
    static constexpr int CONTEXT_READY = 4;
    static constexpr int CONTEXT_FAILED = 5;
    static constexpr int CONTEXT_TERMINATED = 6;
};

/// 1 when a sound server answers, 0 when none does, -1 when it cannot be told.
int SoundServerAnswers() {
    // Returns -1 when the client library cannot be loaded; the caller then asks Qt anyway.
    void* pLib = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!pLib) return -1;
    auto fn = [pLib](const char* pszName) { return ::dlsym(pLib, pszName); };
    const auto pfnMainloopNew = reinterpret_cast<CPulseProbe::FnMainloopNew>(fn("pa_mainloop_new"));
    const auto pfnMainloopFree = reinterpret_cast<CPulseProbe::FnMainloopFree>(fn("pa_mainloop_free"));
    const auto pfnGetApi = reinterpret_cast<CPulseProbe::FnMainloopGetApi>(fn("pa_mainloop_get_api"));
    const auto pfnIterate = reinterpret_cast<CPulseProbe::FnMainloopIterate>(fn("pa_mainloop_iterate"));
    const auto pfnContextNew = reinterpret_cast<CPulseProbe::FnContextNew>(fn("pa_context_new"));
    const auto pfnConnect = reinterpret_cast<CPulseProbe::FnContextConnect>(fn("pa_context_connect"));
    const auto pfnGetState = reinterpret_cast<CPulseProbe::FnContextGetState>(fn("pa_context_get_state"));
    const auto pfnDisconnect = reinterpret_cast<CPulseProbe::FnContextVoid>(fn("pa_context_disconnect"));
    const auto pfnUnref = reinterpret_cast<CPulseProbe::FnContextVoid>(fn("pa_context_unref"));
    int nAnswer = -1;
    if (pfnMainloopNew && pfnMainloopFree && pfnGetApi && pfnIterate && pfnContextNew && pfnConnect &&
        pfnGetState && pfnDisconnect && pfnUnref) {
        void* pLoop = pfnMainloopNew();
        void* pContext = pLoop ? pfnContextNew(pfnGetApi(pLoop), "Noverascope") : nullptr;
        if (pContext) {
            // A context exists, so from here on a failed or slow connection counts as no server.
            nAnswer = 0;
            if (pfnConnect(pContext, nullptr, 0, nullptr) >= 0) {
                // A server on this computer answers within milliseconds; at most 2 s.
                for (int n = 0; n < 200; ++n) {
                    // One pass of the loop without blocking (second argument 0), then the context
                    // state is read. Each pass that finds the context still connecting sleeps 10
                    // ms.
                    pfnIterate(pLoop, 0, nullptr);
                    const int nState = pfnGetState(pContext);
                    if (nState == CPulseProbe::CONTEXT_READY) nAnswer = 1;
                    if (nState == CPulseProbe::CONTEXT_READY || nState == CPulseProbe::CONTEXT_FAILED ||
                        nState == CPulseProbe::CONTEXT_TERMINATED)
                        break;
                    QThread::msleep(10);
                }
                // Disconnect only follows a connect that started. The context and the loop are
                // released in any case, and the library is closed last because every pointer used
                // here comes from it.
                pfnDisconnect(pContext);
            }
            pfnUnref(pContext);
        }
        if (pLoop) pfnMainloopFree(pLoop);
    }
    ::dlclose(pLib);
    return nAnswer;
}

/// Whether Qt may be asked for the sound devices now.
bool MayAskQtForDevices() {
    // Once Qt has been asked, the probe is skipped for good. Only a clear "no server" (0) holds Qt
    // back; -1 lets it be asked.
    if (g_bQtAudioAsked) return true;
    if (SoundServerAnswers() == 0) return false;
    g_bQtAudioAsked = true;
    return true;
}

// The samples of a sound, read by the sink; looped or once.
class CPcmSource : public QIODevice {
public:
    CPcmSource(QByteArray data, bool bLoop) : m_data(std::move(data)), m_bLoop(bLoop) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        // A looped sound never runs out, so it reports the whole buffer every time. A once-played
        // one reports what is left: 1000 bytes at position 600 gives 400.
        return (m_bLoop ? m_data.size() : m_data.size() - m_nPos) + QIODevice::bytesAvailable();
    }

protected:
    // Copies until nMax bytes are done, wrapping to the start for a looped sound. Example: 10
    // bytes at position 8 with nMax 5 copies two bytes, wraps, copies three more and returns 5.
    // Played once, it returns 2 and then 0. An empty buffer returns 0 at once, so a looped empty
    // sound cannot spin.
    qint64 readData(char* pData, qint64 nMax) override {
        qint64 nDone = 0;
        while (nDone < nMax && !m_data.isEmpty()) {
            if (m_nPos >= m_data.size()) {
                if (!m_bLoop) break;
                m_nPos = 0;
            }
            const qint64 n = std::min(nMax - nDone, static_cast<qint64>(m_data.size() - m_nPos));
            std::memcpy(pData + nDone, m_data.constData() + m_nPos, static_cast<std::size_t>(n));
            nDone += n;
            m_nPos += n;
        }
        return nDone;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_bLoop;
    qsizetype m_nPos = 0;
};

class CQtSoundPlayer : public ISoundPlayer {
public:
    ~CQtSoundPlayer() override { Stop(); }

    bool Play(const QByteArray& wavFile, bool bLoop, QString& strError) override {
        // Any earlier sink and source are dropped first, so one player never has two sounds going.
        Stop();
        CWavFormat wav;
        if (!ParseWavHeader(wavFile, wav)) {
            strError = Msg::SoundNotPcmWav;
            return false;
        }
        const QAudioDevice device =
            MayAskQtForDevices() ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
        if (device.isNull()) {
            strError = Msg::SoundNoOutputDevice;
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(wav.nRate);
        format.setChannelCount(wav.nChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        // Only the data chunk, already cut to whole frames by ParseWavHeader, reaches the source.
        // The source must be open before the sink starts reading it.
        m_pSource = std::make_unique<CPcmSource>(wavFile.mid(wav.nDataOffset, wav.nDataBytes), bLoop);
        m_pSource->open(QIODevice::ReadOnly);
        m_pSink = std::make_unique<QAudioSink>(device, format);
        m_bLoop = bLoop;
        // The connection's context is the sink itself, so the connection ends when the sink is
        // deleted.
        QObject::connect(m_pSink.get(), &QAudioSink::stateChanged, m_pSink.get(),
                         [this](QAudio::State eState) { OnStateChanged(eState); });
        m_pSink->start(m_pSource.get());
        // A sink that fails at once has already ended itself through its state signal.
        if (!m_pSink || m_pSink->error() != QAudio::NoError) {
            strError = Msg::SoundOutputNotStarted;
            Stop();
            return false;
        }
        return true;
    }

    void Stop() override {
        if (m_pSink) {
            QAudioSink* pSink = m_pSink.get();
            // Disconnecting before stop() keeps the state change caused by stopping away from
            // OnStateChanged, so m_fnFinished is not called after Stop.
            pSink->disconnect();
            pSink->stop();
        }
        m_pSink.reset();
        m_pSource.reset();
    }

    bool IsPlaying() const override { return m_pSink && m_pSink->state() == QAudio::ActiveState; }

private:
    // Runs for every state change of the current sink. A looped sound that goes idle has not
    // ended, and neither has a stop without an error.
    void OnStateChanged(QAudio::State eState) {
        if (!m_pSink) return;
        // A once-played sound has ended when the sink has taken all of it; an
        // error ends any sound.
        const bool bEnded = (eState == QAudio::IdleState && !m_bLoop) ||
                            (eState == QAudio::StoppedState && m_pSink->error() != QAudio::NoError);
        if (!bEnded) return;
        // The sink may not be deleted inside its own signal.
        QAudioSink* pSink = m_pSink.release();
        pSink->disconnect();
        pSink->stop();
        pSink->deleteLater();
        m_pSource.reset();
        // Called last, with the player already empty, so the callback may start a new sound.
        if (m_fnFinished) m_fnFinished();
    }

    std::unique_ptr<CPcmSource> m_pSource;
    std::unique_ptr<QAudioSink> m_pSink;
    bool m_bLoop = false;
};

class CQtSoundInput : public ISoundInput {
public:
    ~CQtSoundInput() override { Stop(); }

    bool HasDevice() const override {
        return MayAskQtForDevices() && !QMediaDevices::defaultAudioInput().isNull();
    }

    bool Start(int nRate, QString& strError) override {
        Stop();
        const QAudioDevice device =
            MayAskQtForDevices() ? QMediaDevices::defaultAudioInput() : QAudioDevice();
        if (device.isNull()) {
            strError = Msg::SoundNoInputDevice;
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(nRate);
        // Stereo is asked for first. A device that does not support it gets mono, and m_nChannels
        // tells m_fnData which layout was taken.
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) format.setChannelCount(1);
        m_nChannels = format.channelCount();
        m_pSource = std::make_unique<QAudioSource>(device, format);
        // start() without an argument returns the device the source writes into. The source owns
        // that device; m_pIo only points to it for reading.
        m_pIo = m_pSource->start();
        if (!m_pIo || m_pSource->error() != QAudio::NoError) {
            strError = Msg::SoundInputNotOpened;
            Stop();
            return false;
        }
        // Each readyRead hands over everything buffered. The connection lives as long as the
        // source does.
        QObject::connect(m_pIo, &QIODevice::readyRead, m_pSource.get(), [this] {
            if (!m_pIo) return;
            const QByteArray data = m_pIo->readAll();
            if (!data.isEmpty() && m_fnData) m_fnData(data, m_nChannels);
        });
        return true;
    }

    void Stop() override {
        if (m_pSource) {
            // Both objects are disconnected before stop(), so no data is delivered after Stop.
            m_pSource->disconnect();
            if (m_pIo) m_pIo->disconnect();
            m_pSource->stop();
        }
        // m_pIo belongs to the source, so it is only forgotten here, before its owner is deleted.
        m_pIo = nullptr;
        m_pSource.reset();
    }

private:
    std::unique_ptr<QAudioSource> m_pSource;
    QIODevice* m_pIo = nullptr;
    int m_nChannels = 2;
};

} // namespace

// Walks the RIFF chunks after the 12-byte "RIFF....WAVE" header until "data", taking the format
// from "fmt " on the way.
bool ParseWavHeader(const QByteArray& a, CWavFormat& format) {
    if (a.size() < 12 || !a.startsWith("RIFF") || a.mid(8, 4) != "WAVE") return false;
    qsizetype n = 12;
    bool bFmt = false;
    // Each chunk starts with a 4-byte id and a 4-byte size. A tail shorter than that ends the
    // search with false.
    while (n + 8 <= a.size()) {
        const QByteArray id = a.mid(n, 4);
        const qsizetype nSize = static_cast<qsizetype>(U32(a, n + 4));
        const qsizetype nBody = n + 8;
        if (id == "fmt ") {
            if (nSize < 16 || nBody + 16 > a.size()) return false;
            if (U16(a, nBody) != 1) return false;
            format.nChannels = U16(a, nBody + 2);
            format.nRate = static_cast<int>(U32(a, nBody + 4));
            format.nBits = U16(a, nBody + 14);
            bFmt = true;
        } else if (id == "data") {
            // Refuses a data chunk that comes before any format chunk, and one with anything but
            // 16-bit samples in one or two channels.
            if (!bFmt || format.nBits != 16 || format.nChannels < 1 || format.nChannels > 2 ||
                format.nRate < 1)
                return false;
            format.nDataOffset = nBody;
            // A size larger than what follows is cut to the bytes present, and the count is
            // trimmed to whole frames. Stereo 16-bit frames are 4 bytes, so 1003 bytes become
            // 1000.
            format.nDataBytes = std::min(nSize, a.size() - nBody);
            format.nDataBytes -= format.nDataBytes % (2 * format.nChannels);
            return true;
        }
        if (nSize < 0 || nSize > a.size()) return false;
        // Chunk bodies are padded to an even length: a 5-byte chunk at n = 12 puts the next chunk
        // at 12 + 8 + 5 + 1 = 26.
        n = nBody + nSize + (nSize & 1);
    }
    return false;
}

std::unique_ptr<ISoundPlayer> CreateSoundPlayer() {
    return std::make_unique<CQtSoundPlayer>();
}

std::unique_ptr<ISoundInput> CreateSoundInput() {
    return std::make_unique<CQtSoundInput>();
}
