#pragma once
// What the photogate speed set-up asks before speeds are computed: the width
// of the object passing the gate and which dips of the signal count.
#include "platform/BasicTypes.h"

struct CPhotogateSetup {
    /// Width of the object passing the gate, mm (above 0).
    float fWidth = 20.0f;
    /// 1: only the first dip is timed; 0: all dips.
    BYTE bFirstDip = 1;
    /// 1: a dip is a high level.
    BYTE bDipHigh = 1;
};
