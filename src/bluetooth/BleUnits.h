#pragma once
// The connected LE units: subscription to a unit's data characteristic, its
// command words (configure, start, stop, fetch log), the decoding of its
// notifications and the alignment of their samples across the channels.
//
// A notification is taken only from a connected slot, only in BLE mode, and
// by the capture state: while capturing every packet carries samples; while
// idle 12-, 18- and 24-byte packets are identification reports and anything
// else is a remote-logger reply, taken only while one is expected from that
// slot. GUI thread only.
#include "bluetooth/BleProtocol.h"
#include "bluetooth/BluetoothState.h"

class CCaptureState;

/// What the unit logic asks of the view.
class IBleUnitSink {
public:
    virtual ~IBleUnitSink() = default;
    /// One aligned sample into the channel decoder.
    virtual void PushBleSample(int ch, int nValue) = 0;
    /// A unit's identification report was stored in its slot.
    virtual void IdentifyBleUnitSensors(int nSlot) = 0;
    /// A remote-logger reply (begins with A3 A3) from the slot it was asked of.
    virtual void OnRemLogReply(int nSlot, const QByteArray& data) = 0;
    virtual bool Is16BitCode(int nCode) const = 0;
    /// The selection dialog is open and may take a plain unit's first names.
    virtual void PreAssignFromUnit(int /*nSlot*/) {}
    /// Hand-entered data is being read (the rate code is then 0).
    virtual bool OwnDataDialogRunning() const { return false; }
    /// The own-data dialog waits for its reading's values.
    virtual bool OwnDataReadingWanted() const { return false; }
    /// A channel's value from volts (the channel's conversion).
    virtual double ChannelValueFromVolts(int /*ch*/, double dVolts) { return dVolts; }
    /// The reading's values, one per channel (0 for a channel without a
    /// sensor): they become a row of the dialog's table and the capture stops.
    virtual void TakeOwnDataValues(const std::array<double, CHANNEL_COUNT>& /*adValue*/) {}
    /// Channels of a multi-channel download (samples per tick divide by it).
    virtual int SpecialDivisor() const { return 1; }
};

class CBleUnits {
public:
    CBleUnits(CBluetoothState& bt, CCaptureState& cap, IBleUnitSink& sink)
        : m_bt(bt), m_cap(cap), m_sink(sink) {}

    /// Finds the unit's service and characteristics and turns the data
    /// notifications on. Returns whether the unit can send data.
    bool SubscribeGattSensor(int nSlot);
    /// A command word, low byte first; returns the error code (0 success).
    int WriteBleCommand(int nSlot, WORD nWord);
    /// Any packet to the command characteristic; returns the error code.
    int WriteBlePacket(int nSlot, const QByteArray& data, bool bReportError = true);
    void SendBleConfigWords();
    void SendBleStartWords(bool bStart);
    /// The LE branches of capture start and stop.
    void BeginCapture();
    void EndCapture();

    /// A notification of a slot's unit: only its data characteristic feeds
    /// reports, samples and logger replies.
    void OnGattCharacteristicChanged(int nSlot, const QBluetoothUuid& characteristic, const QByteArray& data);
    /// A unit refused a write or the subscription after the call returned:
    /// the code is shown; a refused subscription leaves the unit unsubscribed.
    void OnGattError(int nSlot, int nError);
    void AddBleSample(int nValue, int ch);

    /// The slot whose client this is (-1 none).
    int SlotOfClient(const IGattClient* pClient) const;

    /// Text shown when a unit offers no notifications on its data characteristic.
    static QString NoNotificationsText(const QString& strUnit);

private:
    void DecodeReport(int nSlot, const QByteArray& data);
    void RouteSamples(int nSlot, const std::vector<int>& words);
    bool ChannelActive(int ch) const;
    void ShowError(int nError) const;

    CBluetoothState& m_bt;
    CCaptureState& m_cap;
    IBleUnitSink& m_sink;
};
