#pragma once
// The receive record shared by the link reader and the frame parser: a link
// read (or a Bluetooth data event) fills the data buffer from position 0 and
// sets the end; the parser consumes bytes from the read position up to the end.
#include "platform/BasicTypes.h"

#include <array>
#include <cstddef>

struct CRxBuffer {
    static constexpr std::size_t DATA_SIZE = 65536;
    static constexpr std::size_t PAIR_SIZE = 10;

    std::array<BYTE, DATA_SIZE> m_abData{};
    /// Bytes of one sample (or one digital byte group) being assembled.
    std::array<BYTE, PAIR_SIZE> m_abPair{};
    /// Number of valid bytes in the data buffer.
    int m_nEnd = 0;
    /// Next byte to parse.
    int m_nReadPos = 0;
    /// Samples (or byte groups) the current data frame carries.
    int m_nExpected = 0;
    /// Bytes collected in the pair buffer.
    int m_nPairIndex = 0;
};
