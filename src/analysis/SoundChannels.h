#pragma once
// What the sound commands change in the channel set: channel 1 taken over by
// the sound card (Turn Mic On) and given back (Turn Mic Off), and a stimulus
// channel of the sound generator. The view then rebuilds its display.
class CCaptureState;
class CViewSettingsState;
class CSensorSetupState;

namespace Sound {

/// Turn Mic On's settings: only channel 1, the sound sensor (nChoice 0) or
/// the stethoscope (1) at 44100 samples/s for 5 s, -2.5 to 2.5 V. The
/// capture's length is refused (with the store's message) when the store is
/// too small; false then.
bool SetUpMicChannel(CCaptureState& cap, CViewSettingsState& set, CSensorSetupState& setup, int nChoice);
/// Turn Mic Off's settings: channel 1 off and "No Sensor", 1000 samples/s for 1 s.
void SetDownMicChannel(CCaptureState& cap, CViewSettingsState& set);
/// A stimulus (0 random pulse, 1 pulse train) recorded on channel ch: its
/// sensor, range 0 to 5 and a 5 s capture.
void SetUpStimulusChannel(CCaptureState& cap, CViewSettingsState& set, CSensorSetupState& setup, int nKind,
                          int ch);

} // namespace Sound
