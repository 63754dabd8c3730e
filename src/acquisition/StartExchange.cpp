/*
 * Drives the start and stop of a capture as single-shot timer steps: BeginStart sends the set-up
 * frame and enters WAIT_SETUP_ACK, BeginStop enters WAIT_STOP, and OnTimer acts on whichever phase
 * it finds. At most one step is pending at a time, because each Begin cancels the previous one and
 * every step either reschedules itself or returns to IDLE.
 */
#include "acquisition/StartExchange.h"

#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/Frame.h"
#include "acquisition/FrameParser.h"
#include "acquisition/FrameSender.h"

CStartExchange::CStartExchange(CCaptureState& state, CFrameSender& sender, CFrameParser& parser,
                               CChannelDecoder& decoder, QObject* pParent)
    : QObject(pParent), m_state(state), m_sender(sender), m_parser(parser), m_decoder(decoder) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

void CStartExchange::Schedule(int nMs) {
    m_timer.setInterval(nMs);
    m_timer.start();
}

void CStartExchange::Cancel() {
    m_timer.stop();
    m_ePhase = IDLE;
}

void CStartExchange::BeginStart(bool bHidPipe) {
    Cancel();
    // This is cleared before the first set-up frame goes out, so an acknowledgement left over from
    // an earlier start cannot count for this one.
    m_state.m_bStartAcked = 0;
    m_nSetupRetries = 0;
    m_nSetupFrames = 0;
    m_parser.RequestReset();
    if (m_state.m_bBleMode) {
        Acknowledged();
        return;
    }
    if (bHidPipe) {
        std::array<bool, 4> abActive{};
        for (int ch = 0; ch < 4; ++ch)
            abActive[ch] = m_state.m_abChannelOn[ch] != 0;
        m_state.m_nSamplesPerHidFrame = SamplesPerHidFrame(m_state.m_nDeviceRateCode, abActive);
    }
    // Only frames that the sender reports as sent are counted here; the resend limit counts
    // attempts instead.
    if (m_sender.SendSetupFrame()) ++m_nSetupFrames;
    m_ePhase = WAIT_SETUP_ACK;
    Schedule(SETUP_RESEND_MS);
}

void CStartExchange::Acknowledged() {
    // The phase returns to IDLE before the callback runs, so PendingDelayMs reports -1 during it.
    // CMD_START goes out only after the callback has prepared the capture.
    m_ePhase = IDLE;
    if (m_fnAcknowledged) m_fnAcknowledged();
    m_sender.SendStartCommand();
}

void CStartExchange::BeginStop(bool bSendStop) {
    Cancel();
    if (bSendStop) m_sender.SendStopCommand();
    // The samples the interface sends until the stop reaches it still belong
    // to the capture: the decoder passes them on until the pause is over.
    m_ePhase = WAIT_STOP;
    Schedule(STOP_PAUSE_MS);
}

void CStartExchange::OnTimer() {
    // The timer is stopped first so that a direct call from a test leaves no timeout pending.
    m_timer.stop();
    switch (m_ePhase) {
    case WAIT_SETUP_ACK:
        // The Bluetooth serial link does not wait for the acknowledgement.
        if (m_state.m_bRfcommLink || m_state.m_bStartAcked) {
            Acknowledged();
        } else if (m_nSetupRetries < SETUP_MAX_RESENDS) {
            ++m_nSetupRetries;
            if (m_sender.SendSetupFrame()) ++m_nSetupFrames;
            Schedule(SETUP_RESEND_MS);
        } else {
            m_ePhase = IDLE;
            if (m_fnFailed) m_fnFailed();
        }
        return;
    case WAIT_STOP:
        m_ePhase = IDLE;
        m_decoder.StopPassingSamples();
        m_parser.RequestReset();
        if (m_fnStopped) m_fnStopped();
        return;
    case IDLE:
        return;
    }
}
