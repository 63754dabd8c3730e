#pragma once
// The start and stop of a capture on the interface, as timer-driven steps so
// that the GUI thread never waits:
//
// Start: over HID the samples per data frame are set; the set-up frame goes
// out and, 300 ms later, the acknowledgement (set by the parser on the reader
// thread) is checked. Without one the set-up frame is sent again, at most
// four more times, 300 ms apart. Over the Bluetooth serial link the set-up
// counts as acknowledged after the first 300 ms; in Bluetooth LE mode at once.
// Acknowledged: the acknowledged callback prepares the capture (and the
// decoder), then CMD_START goes out. Not acknowledged: the failed callback.
//
// Stop: CMD_STOP (not during a remote-log download), and after 800 ms the
// decoder stops passing samples on (what the interface sent until the stop
// reached it belongs to the capture), the parser goes back to waiting for a
// sync byte and the stopped callback runs.
//
// A QTimer runs the steps in the program; tests call OnTimer() directly.
#include <QObject>
#include <QTimer>

#include <functional>

class CCaptureState;
class CFrameSender;
class CFrameParser;
class CChannelDecoder;

class CStartExchange : public QObject {
public:
    static constexpr int SETUP_RESEND_MS = 300;
    static constexpr int SETUP_MAX_RESENDS = 4;
    static constexpr int STOP_PAUSE_MS = 800;

    enum EPhase { IDLE, WAIT_SETUP_ACK, WAIT_STOP };

    CStartExchange(CCaptureState& state, CFrameSender& sender, CFrameParser& parser, CChannelDecoder& decoder,
                   QObject* pParent = nullptr);

    /// Called once the set-up is acknowledged, just before CMD_START goes out.
    std::function<void()> m_fnAcknowledged;
    /// Called when five set-up frames went unacknowledged.
    std::function<void()> m_fnFailed;
    /// Called at the end of the stop pause.
    std::function<void()> m_fnStopped;

    /// Begins the start exchange. bHidPipe: the device link in HID mode is the
    /// link in use (sets the samples per data frame).
    void BeginStart(bool bHidPipe);
    /// Begins the stop. bSendStop false during a remote-log download.
    void BeginStop(bool bSendStop);
    /// One timer step (the QTimer's timeout; tests call it directly).
    void OnTimer();
    /// Abandons a pending step without calling back.
    void Cancel();

    EPhase Phase() const { return m_ePhase; }
    /// Milliseconds until the pending step, -1 when none is pending.
    int PendingDelayMs() const { return m_ePhase == IDLE ? -1 : m_timer.interval(); }
    int SetupRetries() const { return m_nSetupRetries; }
    /// Set-up frames sent by the current start (first frame included).
    int SetupFramesSent() const { return m_nSetupFrames; }

private:
    void Schedule(int nMs);
    void Acknowledged();

    CCaptureState& m_state;
    CFrameSender& m_sender;
    CFrameParser& m_parser;
    CChannelDecoder& m_decoder;
    QTimer m_timer;
    EPhase m_ePhase = IDLE;
    int m_nSetupRetries = 0;
    int m_nSetupFrames = 0;
};
