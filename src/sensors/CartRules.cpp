/*
 * Keeps the cart set-up's eight boxes consistent and turns the choice into channel settings.
 * CartDialogStart and CartDialogClick both end in ApplyRules, which edits only the first group's
 * four boxes and mirrors them onto the second group's, so the groups never differ.
 * CartChannelCodes reads the stored flags back into one code per checked box in box order, and
 * ApplyCartChannels gives channel ch the ch-th code.
 */
#include "sensors/CartRules.h"

#include "sensors/SensorCodes.h"

namespace {

// Only the first group's boxes are counted, because the second group's are copies of them.
int CountChecked(const CCartDialogState& st) {
    int n = 0;
    for (int q = 0; q < CART_QUANTITIES; ++q)
        if (st.abChecked[q]) ++n;
    return n;
}

/// The rules after every click and at start, on the first group's boxes;
/// with a second group its boxes follow the first group's.
void ApplyRules(CCartDialogState& st) {
    const int n = CountChecked(st);
    std::array<bool, CART_QUANTITIES> abEnabled{true, true, true, true};
    // An empty choice is not allowed, so Distance becomes checked. Since n is not recounted, every
    // box stays enabled on this pass.
    if (n == 0) {
        st.abChecked[CART_DISTANCE] = true;
    } else if (st.bSecondGroup && n == 2) {
        // Two quantities is the limit with two groups: the unchecked boxes are disabled, so the
        // user can only uncheck one of the two.
        for (int q = 0; q < CART_QUANTITIES; ++q)
            abEnabled[q] = st.abChecked[q];
    } else if (st.bSecondGroup && n == 3) {
        // Two of them, in the order Force, Acceleration, Distance.
        int nKept = 0;
        // Checked boxes past the first two in index order are unchecked; e.g. Force, Distance and
        // Velocity keep Force and Distance.
        for (int q = 0; q < CART_QUANTITIES; ++q) {
            if (st.abChecked[q] && nKept < 2) {
                ++nKept;
            } else {
                st.abChecked[q] = false;
            }
            abEnabled[q] = st.abChecked[q];
        }
    } else if (st.bSecondGroup && n == 4) {
        // With two groups, all four checked leaves Distance and Velocity, and the other two are
        // disabled.
        st.abChecked[CART_FORCE] = st.abChecked[CART_ACCELERATION] = false;
        abEnabled[CART_FORCE] = abEnabled[CART_ACCELERATION] = false;
    }
    for (int q = 0; q < CART_QUANTITIES; ++q) {
        st.abEnabled[q] = abEnabled[q];
        // Without a second group, its boxes end unchecked and disabled.
        st.abChecked[CART_QUANTITIES + q] = st.bSecondGroup && st.abChecked[q];
        st.abEnabled[CART_QUANTITIES + q] = st.bSecondGroup && abEnabled[q];
    }
}

} // namespace

CCartDialogState CartDialogStart(const std::array<BYTE, CART_BOXES>& abFlags, bool bSecondGroup) {
    CCartDialogState st;
    st.bSecondGroup = bSecondGroup;
    for (int q = 0; q < CART_QUANTITIES; ++q)
        st.abChecked[q] = abFlags[q] != 0;
    ApplyRules(st);
    return st;
}

CCartDialogState CartDialogClick(CCartDialogState st, int nBox, bool bChecked) {
    // A box outside 0-7, or one of the second group's boxes when there is no second group, leaves
    // the state unchanged.
    if (nBox < 0 || nBox >= CART_BOXES) return st;
    if (nBox >= CART_QUANTITIES && !st.bSecondGroup) return st;
    // Both groups always measure the same quantities.
    st.abChecked[nBox % CART_QUANTITIES] = bChecked;
    ApplyRules(st);
    return st;
}

std::array<BYTE, CART_BOXES> CartDialogFlags(const CCartDialogState& st) {
    std::array<BYTE, CART_BOXES> abFlags{};
    for (int k = 0; k < CART_BOXES; ++k)
        abFlags[k] = st.abChecked[k] ? 1 : 0;
    return abFlags;
}

std::vector<int> CartChannelCodes(const std::array<BYTE, CART_BOXES>& abFlags, bool bSecondGroup) {
    std::vector<int> anCodes;
    const int nBoxes = bSecondGroup ? CART_BOXES : CART_QUANTITIES;
    // Both groups' boxes for the same quantity give the same code; e.g. flags 1,0,1,0,1,0,1,0 give
    // first+0, first+2, first+0, first+2.
    for (int k = 0; k < nBoxes && anCodes.size() < CHANNEL_COUNT; ++k)
        if (abFlags[k]) anCodes.push_back(static_cast<int>(SENSOR_WIRELESS_CART_FIRST) + k % CART_QUANTITIES);
    return anCodes;
}

std::array<int, 2> CartChannelGroups(const std::array<int, CHANNEL_COUNT>& anGroup) {
    std::array<int, 2> anChannel{-1, -1};
    int n = 0;
    for (int ch = 0; ch < CHANNEL_COUNT && n < 2; ++ch)
        if (anGroup[ch] == SENSOR_GROUP_WIRELESS) anChannel[n++] = ch;
    return anChannel;
}

std::array<int, CHANNEL_COUNT> ApplyCartChannels(CCaptureState& st, CSensorChannelState& ss,
                                                 const std::vector<int>& anCodes) {
    std::array<int, CHANNEL_COUNT> anCartCode{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        int nFamily = 0, nEntry = 0;
        // A channel past the list, or whose code has no wireless entry, is switched off and keeps
        // cart code 0; its other settings are left as they were.
        if (ch >= static_cast<int>(anCodes.size()) || !ss.FindWirelessEntry(anCodes[ch], nFamily, nEntry)) {
            st.m_abChannelOn[ch] = 0;
            continue;
        }
        const int nCode = anCodes[ch];
        const CWirelessSensorSpec& spec = ss.m_aWirelessSensors[nFamily];
        anCartCode[ch] = nCode;
        st.m_abChannelOn[ch] = 1;
        st.m_ab16BitChannel[ch] = 1;
        CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
        unit.nDecimals = static_cast<WORD>(spec.anDecimals[nEntry]);
        unit.nSensorCode = static_cast<WORD>(spec.anCode[nEntry]);
        unit.fMin = spec.afMin[nEntry];
        unit.fMax = spec.afMax[nEntry];
        unit.SetUnit(ss.WirelessUnit(nCode));
        st.m_strSensorName[ch] = ss.WirelessName(nCode);
        st.m_abZeroOn[ch] = 0;
        const int nQuantity = nCode - SENSOR_WIRELESS_CART_FIRST;
        // Zeroing starts off on every cart channel; only force and acceleration may be zeroed
        // later.
        ss.m_aChannelCoef[ch].nZeroable = (nQuantity == CART_FORCE || nQuantity == CART_ACCELERATION) ? 1 : 0;
    }
    return anCartCode;
}
