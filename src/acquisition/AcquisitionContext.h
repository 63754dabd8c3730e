#pragma once
// What the acquisition keeps outside the view's channel state: the four
// channel ring buffers between the decoder and the capture step (and, as the
// links and the parser are built, the receive record and the parser state).
// The view owns exactly one.
#include "acquisition/CBuffer.h"
#include "platform/BasicTypes.h"

#include <array>

class CAcquisitionContext {
public:
    CAcquisitionContext();
    CAcquisitionContext(const CAcquisitionContext&) = delete;
    CAcquisitionContext& operator=(const CAcquisitionContext&) = delete;

    /// The receive ring buffers of channels 1 to 4.
    std::array<CChannelFifo, CHANNEL_COUNT> m_aChannelFifo;
    /// Their addresses, for code that addresses a buffer by channel index.
    std::array<CChannelFifo*, CHANNEL_COUNT> m_apChannelFifo{};

    /// Empties all four ring buffers.
    void ResetChannelFifos();
};
