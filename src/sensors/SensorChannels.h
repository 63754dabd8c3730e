#pragma once
// Copying catalogue records into a channel: its unit record (code, unit,
// decimals, range) and its calibration. The view forwards its
// SetChannelSensorRecord / SetChannelSensorByCode / LoadChannelCalibration /
// SetChannelParameters here with its catalogue and channel state.
#include "acquisition/CaptureState.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannelState.h"

/// Applies the sensor record at list position nPosition to channel ch. The
/// edge-distance and edge-velocity codes take fixed units and ranges instead
/// of the record's; a position outside the list changes nothing.
void SetChannelSensorRecord(const CSensorCatalogue& catalogue, CCaptureState& state,
                            CSensorChannelState& sensors, int ch, int nPosition);

/// Applies the first sensor record with that code to channel ch and
/// remembers its list position (used when a capture file is loaded).
/// Returns whether a record was found.
bool SetChannelSensorByCode(const CSensorCatalogue& catalogue, CCaptureState& state,
                            const CSensorChannelState& sensors, int ch, int nCode);

/// Copies the calibration record serving nCode into the channel; nothing
/// happens when there is none. Returns whether one was copied.
bool LoadChannelCalibration(const CSensorCatalogue& catalogue, CSensorChannelState& sensors, int ch,
                            int nCode);

/// Writes a user channel's definition (codes 650-654 of hand-entered data)
/// into the catalogue record at nPosition, when the channel carries that
/// record's code or a Bluetooth device is selected. The record of a real
/// sensor is never changed: that, and a code mismatch, show the set-up
/// error. A position outside the list does nothing. Returns whether the
/// record was changed.
bool SetChannelParameters(CSensorCatalogue& catalogue, const CCaptureState& state, int ch, int nPosition,
                          const QString& strName, const QString& strUnit, int nDecimals, float fMax,
                          float fMin, bool bBluetoothSelected);
