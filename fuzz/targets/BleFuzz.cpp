// The notifications of the Bluetooth LE units: samples while capturing (with
// their alignment across the channels), identification reports while idle
// (and the identification of the unit's sensors from the shipped sensor
// set), and the remote logger's information replies, as the logging dialog
// takes them. The first input bytes set up the slots and the channels; the
// rest is a run of packets, each with a control byte (slot, capture and
// logger state) and its length.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "bluetooth/BleProtocol.h"
#include "bluetooth/BleUnits.h"
#include "bluetooth/BluetoothState.h"
#include "bluetooth/RemoteLog.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorIdentification.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <vector>

namespace {

// The data characteristic every fuzzed unit notifies on, and one it does not.
QBluetoothUuid DataCharacteristic() {
    return QBluetoothUuid(QStringLiteral("0000fff4-0000-1000-8000-00805f9b34fb"));
}
QBluetoothUuid OtherCharacteristic() {
    return QBluetoothUuid(QStringLiteral("0000fff1-0000-1000-8000-00805f9b34fb"));
}

constexpr int IDENTIFIED_CODES[] = {0, 1, 54, 60, 161, 606, 1005, 1008, 1022, 1033, 5005, 65535};
constexpr int UNIT_CODES[] = {0, 5000, 5001, 5003, 5005, 5008, 5999, 4321};
constexpr int RATES[] = {1, 10, 50, 100, 1000, 60003};

const CSensorCatalogue& ShippedCatalogue() {
    static const std::unique_ptr<CSensorCatalogue> pCatalogue = [] {
        SetInstallDir(FuzzSupport::SourceDataDir());
        auto p = std::make_unique<CSensorCatalogue>();
        p->LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        p->LoadAutoIdFile(UVF_FOLDER_DEFAULT);
        return p;
    }();
    return *pCatalogue;
}

class CFuzzBleSink : public IBleUnitSink {
public:
    CFuzzBleSink(CBluetoothState& bt, const CSensorChannelState& sensors, CRemLogLoadModel& logModel)
        : m_bt(bt), m_sensors(sensors), m_logModel(logModel) {}

    void PushBleSample(int ch, int nValue) override {
        FUZZ_CHECK(ch >= 0 && ch < CHANNEL_COUNT);
        m_decoder.PushSample(ch, nValue);
    }
    // Identifies the unit's sensors from its report, as the view does.
    void IdentifyBleUnitSensors(int nSlot) override {
        FUZZ_CHECK(nSlot >= 0 && nSlot < BLE_SLOT_COUNT);
        CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
        CBleUnitReport report;
        report.nUnitCode = slot.m_bReportIsUnitCode ? slot.m_anReportValues[0] : 0;
        if (!slot.m_bReportIsUnitCode) report.anVoltage = slot.m_anReportValues;
        report.nUnitKind = slot.m_nUnitKind;
        report.strUnitName = slot.m_strUnitName;
        std::array<std::vector<CBleCandidate>, 7> candidates;
        BleUnitCandidates(ShippedCatalogue(), m_sensors, report, candidates);
        for (std::size_t r = 0; r < candidates.size(); ++r)
            for (std::size_t e = 0; e < BLE_TABLE_ENTRIES; ++e) {
                const bool bHas = e < candidates[r].size();
                slot.m_aanTable[BLE_TABLE_CODE][r][e] = bHas ? candidates[r][e].nCode : 0;
                slot.m_astrName[r][e] = bHas ? candidates[r][e].strName : QString();
            }
    }
    void OnRemLogReply(int nSlot, const QByteArray& data) override {
        FUZZ_CHECK(nSlot == m_bt.m_nRemLogSlot);
        m_logModel.OnLogInfo(data);
        if (m_logModel.m_info) {
            FUZZ_CHECK(m_logModel.m_info->nRatePosition >= 0 &&
                       m_logModel.m_info->nRatePosition < REMLOG_RATE_POSITIONS);
        }
    }
    bool Is16BitCode(int nCode) const override { return m_decoder.Is16BitSensor(nCode); }
    int SpecialDivisor() const override { return m_nDivisor; }

    int m_nDivisor = 1;

private:
    CBluetoothState& m_bt;
    const CSensorChannelState& m_sensors;
    CRemLogLoadModel& m_logModel;
    CChannelDecoder m_decoder;
};

} // namespace

int FuzzBleReports(const std::uint8_t* pData, std::size_t nSize) {
    FuzzSupport::QuietNotifier();
    (void)ShippedCatalogue();
    static CSensorChannelState* pSensors = new CSensorChannelState;

    CFuzzInput in(pData, nSize);
    // The state is large (the slots' tables): it stays, and what an input
    // changed goes back to its start before the next.
    static CBluetoothState* pBt = new CBluetoothState;
    static std::array<bool, BLE_SLOT_COUNT> abSlotUsed{};
    CBluetoothState& bt = *pBt;
    for (int s = 0; s < BLE_SLOT_COUNT; ++s)
        if (abSlotUsed[static_cast<std::size_t>(s)]) bt.m_aBleSlot[static_cast<std::size_t>(s)].Reset();
    abSlotUsed.fill(false);
    for (auto& q : bt.m_anBleQueue)
        q.clear();
    bt.m_abBleQueueNew.fill(0);
    bt.m_afBleRawZero.fill(0.0f);
    bt.m_bRemLogReplyExpected = 0;
    bt.m_nRemLogSlot = -1;
    bt.m_nRemLogReceived = 0;
    bt.m_nBleRoundsPushed = 0;
    CCaptureState cap(16);
    CRemLogLoadModel logModel(bt);
    CFuzzBleSink sink(bt, *pSensors, logModel);
    CBleUnits units(bt, cap, sink);

    // --- Slots and channels -----------------------------------------------------
    const std::uint8_t nMode = in.Byte();
    cap.m_bBleMode = (nMode & 1) == 0;
    sink.m_nDivisor = (nMode >> 1) & 3;
    cap.m_nRateCode = RATES[in.Pick(static_cast<int>(std::size(RATES)))];
    for (int s = 0; s < BLE_SLOT_COUNT; ++s) {
        const std::uint8_t b = in.Byte();
        CBleSensorSlot& slot = bt.m_aBleSlot[static_cast<std::size_t>(s)];
        slot.m_bConnected = (b & 1) ? 0 : 1;
        slot.m_nUnitKind = static_cast<int>((b >> 1) & 15) - 1;
        slot.m_nUnitCode = UNIT_CODES[(b >> 5) & 7];
        slot.m_nAddress = 0x0E7C00000000ull + static_cast<unsigned>(s);
        slot.m_strUnitName = QStringLiteral("Unit %1").arg(s);
        slot.m_dataChar = DataCharacteristic();
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const std::uint8_t b = in.Byte();
        cap.m_abChannelOn[ch] = (b & 1) ? 0 : 1;
        bt.m_anBleUnitOfChannel[ch] = static_cast<int>((b >> 1) % 5) - 1;
        bt.m_anBleSubChannel[ch] = in.Pick(11) - 1;
        bt.m_anBleSubCode[ch] = in.Pick(20);
        cap.m_anIdentifiedCode[ch] = IDENTIFIED_CODES[in.Pick(static_cast<int>(std::size(IDENTIFIED_CODES)))];
    }
    bt.m_nBleQueueLimit = BleQueueLimit(cap.m_nRateCode, CBluetoothState::BLE_QUEUE_CAPACITY);

    // --- The packets ------------------------------------------------------------------
    const auto fnWrite = [](int, const QByteArray&) { return 0; };
    while (in.RestSize() > 0) {
        const std::uint8_t nCtl = in.Byte();
        const int nSlot = static_cast<int>(nCtl & 3);
        const bool bCapturing = (nCtl >> 2) & 1;
        if (bCapturing && !cap.m_bCapturing) {
            cap.m_bRemoteLogLoading = (nCtl >> 3) & 1;
            cap.m_nSamplesPerTick = 1;
            units.BeginCapture();
            abSlotUsed.fill(true);
            cap.m_bCapturing = 1;
        } else if (!bCapturing && cap.m_bCapturing) {
            cap.m_bCapturing = 0;
            units.EndCapture();
            cap.m_bRemoteLogLoading = 0;
        }
        // The logging dialog opens and asks a unit what it logged.
        if ((nCtl >> 4) & 1) logModel.Open(fnWrite, (nCtl >> 5) & 3);
        const std::uint8_t* pPacket = nullptr;
        const std::size_t nLength = in.Take(in.Byte(), pPacket);
        const QByteArray packet(reinterpret_cast<const char*>(pPacket), static_cast<qsizetype>(nLength));

        abSlotUsed[static_cast<std::size_t>(nSlot)] = true;
        // Now and then the packet comes from another characteristic, which feeds nothing.
        const bool bOther = nLength % 7 == 6;
        units.OnGattCharacteristicChanged((nCtl >> 7) ? nSlot + 4 * ((nCtl >> 5) & 1) : nSlot,
                                          bOther ? OtherCharacteristic() : DataCharacteristic(), packet);

        // The pure decoders, on every packet.
        const std::vector<int> words = BleWords(packet);
        FUZZ_CHECK(words.size() == static_cast<std::size_t>(packet.size() / 2));
        for (int w : words) {
            FUZZ_CHECK(w >= 0 && w <= 0xFFFF);
            for (const auto& [nPos, nValue] : SplitPhotogateWord(w, (nCtl & 1) != 0, (nCtl >> 1) & 1))
                FUZZ_CHECK(nPos >= 0 && nPos < 4 && (nValue == 0 || nValue == 1 || nValue >= 0));
        }
        if (const std::optional<CRemLogInfo> info = DecodeRemLogInfo(packet)) {
            FUZZ_CHECK(info->nRatePosition >= 0 && info->nRatePosition < REMLOG_RATE_POSITIONS);
            (void)RemLogRateText(info->nRatePosition);
            (void)RemLogTimeText(info->nSeconds);
            (void)RemLogWithinLimit(REMLOG_RATES[static_cast<std::size_t>(info->nRatePosition)],
                                    info->nSeconds, 4);
        }

        // The alignment queues stay within their limit.
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            FUZZ_CHECK(bt.BleQueueCount(ch) <= CBluetoothState::BLE_QUEUE_CAPACITY);
        FUZZ_CHECK(cap.m_nSamplesPerTick >= 1);
    }
    return 0;
}
