/*
 * Points each channel's table entry at this object's own ring buffer, and empties all four buffers
 * on request.
 */
#include "acquisition/AcquisitionContext.h"

CAcquisitionContext::CAcquisitionContext() {
    // These pointers aim into this same object, so a copy would point at the original's buffers;
    // copying is deleted.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) m_apChannelFifo[ch] = &m_aChannelFifo[ch];
}

void CAcquisitionContext::ResetChannelFifos() {
    for (auto& fifo : m_aChannelFifo) fifo.Reset();
}
