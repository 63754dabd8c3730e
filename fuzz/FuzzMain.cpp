// The libFuzzer entry of one target: NV_FUZZ_ENTRY names its function.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    return NV_FUZZ_ENTRY(pData, nSize);
}
