#pragma once
// The cart unit's set-up without the widgets: which quantities (Force,
// Acceleration, Distance, Velocity) each of its one or two channel groups
// measures, the rules of the set-up's boxes, and the channels the choice
// gives. Two groups share the interface's four channels, so with two groups
// each measures the same two quantities at most; one group may measure all four.
#include "acquisition/CaptureState.h"
#include "platform/BasicTypes.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorDefaults.h"

#include <array>
#include <vector>

/// The quantities of a cart channel group, in the order of its boxes.
enum ECartQuantity : int { CART_FORCE = 0, CART_ACCELERATION = 1, CART_DISTANCE = 2, CART_VELOCITY = 3 };
constexpr int CART_QUANTITIES = 4;
/// The eight boxes: the first group's four, then the second group's.
constexpr int CART_BOXES = 2 * CART_QUANTITIES;

struct CCartDialogState {
    bool bSecondGroup = false;
    std::array<bool, CART_BOXES> abChecked{};
    std::array<bool, CART_BOXES> abEnabled{};
};

/// The boxes at start: the first group's from the first group's flags, and
/// with a second group its boxes from the first group's flags as well; the
/// second group's boxes are disabled when there is none. The rules then run.
CCartDialogState CartDialogStart(const std::array<BYTE, CART_BOXES>& abFlags, bool bSecondGroup);

/// The boxes after a click on box nBox (0-7) that left it bChecked.
CCartDialogState CartDialogClick(CCartDialogState state, int nBox, bool bChecked);

/// The eight flags the set-up stores (1 checked, 0 not).
std::array<BYTE, CART_BOXES> CartDialogFlags(const CCartDialogState& state);

/// The wireless cart codes the channels take, in channel order: the first
/// group's checked quantities (1001 Force, 1002 Acceleration, 1003 Distance,
/// 1004 Velocity), then the second group's; at most four.
std::vector<int> CartChannelCodes(const std::array<BYTE, CART_BOXES>& abFlags, bool bSecondGroup);

/// The first two channels (0-3) whose reported group is the wireless group:
/// the cart's channel groups; -1 for a group that is not there.
std::array<int, 2> CartChannelGroups(const std::array<int, CHANNEL_COUNT>& anGroup);

/// Channels 1 to 4 take the codes in turn: each is switched on, 16-bit, and
/// takes the wireless entry's decimals, code, range, unit and name, with
/// zeroing off; force and acceleration may be zeroed. Channels left over
/// are switched off. Returns each channel's cart code (0 for none).
std::array<int, CHANNEL_COUNT> ApplyCartChannels(CCaptureState& state, CSensorChannelState& sensors,
                                                 const std::vector<int>& anCodes);

/// The cart set-up as the sensor side runs it: the first two wireless
/// channels become the cart's channel groups (m_nSetupSpecial1 and 2), the
/// set-up dialog (fnDialog with the two channels and the eight flags; its
/// result is not tested) gives the quantities, both groups count as applied,
/// and the channels take the chosen quantities. Returns each channel's cart
/// code for the cart's capture settings; nothing happens without a cart
/// channel (all codes 0).
template <typename FnDialog>
std::array<int, CHANNEL_COUNT> RunCartSetting(CCaptureState& st, CSensorChannelState& ss, CSensorSetupState& setup,
                                              FnDialog&& fnDialog) {
    std::array<int, CHANNEL_COUNT> anGroup{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anGroup[ch] = st.m_anSensorGroup[ch];
    const std::array<int, 2> anChannel = CartChannelGroups(anGroup);
    st.m_nSetupSpecial1 = anChannel[0];
    st.m_nSetupSpecial2 = anChannel[1];
    if (anChannel[0] < 0) return {};
    std::array<BYTE, CART_BOXES> abFlags = st.m_abChannelSetup;
    fnDialog(anChannel[0], anChannel[1], abFlags);
    for (int nChannel : anChannel)
        if (nChannel >= 0) setup.m_abChannelChanged[nChannel] = 1;
    st.m_abChannelSetup = abFlags;
    return ApplyCartChannels(st, ss, CartChannelCodes(abFlags, anChannel[1] >= 0));
}
