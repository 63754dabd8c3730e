// The capture-file format: the header bytes, every section through write and
// read, the older magics and the .vqd variant made by hand from the layouts,
// the wrapped store, the shared text cap, and write failures.
#include "files/CaptureFile.h"
#include "FileTestView.h"
#include "TestSupport.h"
#include "files/CaptureFileApply.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace CaptureFile;

namespace {

// Store capacity for every view and parse in these tests.
constexpr int CAPACITY = 4096;

// Builds expected bytes from hex text, so layouts below read as hex fields.
QByteArray Hex(const char* psz) {
    return QByteArray::fromHex(psz);
}

// Parses with a fixed path, and returns the message only when the caller asks for it.
bool Parse(const QByteArray& bytes, CCaptureFileData& d, QString* pError = nullptr, bool bVqd = false) {
    QString strError;
    const bool bOk = ParseCaptureFile(bytes, bVqd, CAPACITY, QStringLiteral("/tmp/run1.tka"), d, strError);
    if (pError) *pError = strError;
    return bOk;
}

// Reads bytes into a fresh view.
std::unique_ptr<CFileTestView> Load(const QByteArray& bytes, CRecordingApplySink& sink, bool bVqd = false) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CCaptureFileData d;
    QString strError;
    EXPECT_TRUE(Parse(bytes, d, &strError, bVqd)) << strError.toStdString();
    ApplyCaptureFile(d, *pView, sink);
    return pView;
}

// Collects the view's state and writes it with its store as the sample source. The saturation
// count is read only after the bytes are built.
QByteArray Save(CFileTestView& v, long long* pnSaturated = nullptr) {
    const CCaptureFileData d = CollectCaptureFile(v);
    CStoreSampleSource source(v);
    const QByteArray bytes = CaptureFileBytes(d, &source);
    if (pnSaturated) *pnSaturated = source.Saturated();
    return bytes;
}

// Turns channel ch on with a sensor code; the code is narrowed to 16 bits.
void SetChannel(CFileTestView& v, int ch, int nCode) {
    v.m_abChannelOn[ch] = 1;
    v.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(nCode);
}

} // namespace

// Checks the exact leading bytes the writer produces for two active channels, then reads them
// back.
TEST(CaptureFileFormat, ChannelsOneAndThreeGiveTheHeaderBytesAndZeroBlocks) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CFileTestView& v = *pView;
    SetChannel(v, 0, 25);
    SetChannel(v, 2, 30);
    v.m_nChannelCombo = 3;
    v.m_nRateCode = 100;
    v.m_fSampleRate = 100.0f;
    v.m_nDuration = 10;
    v.m_nSampleCount = 3;
    v.m_bStoreFromZero = 1;
    for (int i = 0; i < 3; ++i) {
        v.m_aSampleStore.SetSample(0, i, 1 + i);
        v.m_aSampleStore.SetSample(2, i, 4 + i);
        // Channel 1 is off, so the writer must write zeros for it even though its store holds
        // values.
        v.m_aSampleStore.SetSample(1, i, 999); // inactive: written as zeros
    }
    const QByteArray bytes = Save(v);
    // Layout: magic, then combination, two entries of channel and code, rate code and duration,
    // all little-endian with the values set above. After that come "data", the count 3, and four
    // 3-sample blocks in which the inactive channels are zeros. Then BXNVER, a 32-bit length of 7,
    // and the seven-character version.
    const QByteArray expected = QByteArray("VKRBF4") +
                                Hex("03000000"
                                    "00001900"
                                    "02001e00"
                                    "64000000"
                                    "0a000000") +
                                "data" + Hex("03000000") + Hex("010002000300") + Hex("000000000000") +
                                Hex("040005000600") + Hex("000000000000") + "BXNVER" + Hex("07000000") +
                                "0709001";
    // Compares hex so that a failure prints readable bytes. Only the prefix is compared, because
    // more sections follow.
    ASSERT_EQ(bytes.left(expected.size()).toHex(), expected.toHex());

    CRecordingApplySink sink;
    auto pRead = Load(bytes, sink);
    EXPECT_EQ(pRead->m_nChannelCombo, 3);
    EXPECT_EQ(pRead->m_abChannelOn[0], 1);
    EXPECT_EQ(pRead->m_abChannelOn[1], 0);
    EXPECT_EQ(pRead->m_abChannelOn[2], 1);
    EXPECT_EQ(pRead->m_abChannelOn[3], 0);
    EXPECT_EQ(pRead->m_aChannelUnit[0].nSensorCode, 25);
    EXPECT_EQ(pRead->m_aChannelUnit[2].nSensorCode, 30);
    // Applying passes each active channel's code to the sink.
    EXPECT_EQ(sink.m_anDecoderCode[2], 30);
    EXPECT_EQ(pRead->m_nRateCode, 100);
    EXPECT_EQ(pRead->m_nDuration, 10);
    // The total is derived from the header: rate 100 × 10 s = 1000.
    EXPECT_EQ(pRead->m_nTotalSamples, 1000);
    EXPECT_EQ(pRead->m_nSampleCount, 3);
    // A VKRBF4 magic gives layout 2 with wide texts, as OlderMagicsAndLayoutsAreRead also shows.
    EXPECT_EQ(pRead->m_nFileLayout, 2);
    EXPECT_EQ(pRead->m_bFileWideText, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pRead->m_aSampleStore.Sample(0, i), 1 + i);
        EXPECT_EQ(pRead->m_aSampleStore.Sample(2, i), 4 + i);
    }
    EXPECT_EQ(pRead->m_strFileVersion, "0709001");
}

TEST(CaptureFileFormat, StoredValues) {
    struct CCase {
        int nCode;
        double dRaw;
        std::uint16_t nStored;
        double dReadBack;
        long long nSaturated;
    };
    // Traced: 0.54321 × 5000 = 2716.05, stored as 2716 and read back as 2716 / 5000 = 0.5432. Code
    // 659 scales the same way: 2.0 × 5000 = 10000.
    const CCase kCases[] = {
        {573, 0.54321, 2716, 0.5432, 0}, // edge distance: value x 5000
        {25, 4095.9, 4095, 4095, 0},     // truncated toward zero
        {25, 70000, 65535, 65535, 1},    // too large: saturates and is counted
        {25, -3, 0, 0, 1},               // negative: saturates at 0
        {659, 2.0, 10000, 2.0, 0},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.dRaw);
        auto pView = std::make_unique<CFileTestView>(CAPACITY);
        SetChannel(*pView, 0, c.nCode);
        pView->m_nChannelCombo = 0;
        pView->m_nSampleCount = 1;
        pView->m_bStoreFromZero = 1;
        pView->m_aSampleStore.SetSample(0, 0, c.dRaw);
        long long nSaturated = 0;
        const QByteArray bytes = Save(*pView, &nSaturated);
        // Skips the four marker bytes and the 32-bit count, landing on channel 0's first 16-bit
        // sample.
        const qsizetype nAt = bytes.indexOf("data") + 8;
        // Reassembles the sample as a little-endian unsigned 16-bit value.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[nAt]) | (static_cast<std::uint8_t>(bytes[nAt + 1]) << 8),
                  c.nStored);
        // Saturation is counted per clamped sample, so these cases expect 0 or 1.
        EXPECT_EQ(nSaturated, c.nSaturated);
        CRecordingApplySink sink;
        auto pRead = Load(bytes, sink);
        EXPECT_DOUBLE_EQ(pRead->m_aSampleStore.Sample(0, 0), c.dReadBack);
    }
}

TEST(CaptureFileFormat, SlowRateCodesGiveTheirRateAndTotal) {
    struct CCase {
        int nRateCode, nSeconds;
        float fRate;
        int nTotal;
    };
    // Total = seconds × rate, for example 3600 s at 1/600 per second gives 6, and 36000 s at
    // 1/3600 gives 10. Code 10 is a plain rate: 10 per second × 5 s = 50.
    for (const CCase& c : {CCase{60002, 3600, 1.0f / 600.0f, 6}, CCase{60000, 60, 0.1f, 6},
                           CCase{60003, 36000, 1.0f / 3600.0f, 10}, CCase{10, 5, 10.0f, 50}}) {
        // Combination 0 and one entry, channel 0 with code 25. The sample count is 0, so no sample
        // blocks follow.
        const QByteArray bytes = QByteArray("VKRBF4") +
                                 Hex("00000000"
                                     "00001900") +
                                 CFileBuilder().I32(c.nRateCode).I32(c.nSeconds).Raw("data").I32(0).Bytes();
        CRecordingApplySink sink;
        auto pRead = Load(bytes, sink);
        EXPECT_FLOAT_EQ(pRead->m_fSampleRate, c.fRate);
        EXPECT_EQ(pRead->m_nTotalSamples, c.nTotal);
    }
}

TEST(CaptureFileFormat, AWrappedStoreIsWrittenFromTheOldestSample) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CFileTestView& v = *pView;
    SetChannel(v, 1, 25);
    v.m_nChannelCombo = 0;
    // With StoreFromZero off the store is read as a ring starting past the channel's start offset.
    v.m_bStoreFromZero = 0;
    v.m_nTotalSamples = 10;
    v.m_nSamplesPerTick = 2;
    v.m_anChannelStart[1] = 3;
    v.m_nSampleCount = 10;
    for (int k = 0; k < 10; ++k)
        v.m_aSampleStore.SetSample(1, k, 10 * k);
    CRecordingApplySink sink;
    auto pRead = Load(Save(v), sink);
    // Sample i of the capture is store step (2 + 3 + i) mod 10.
    const double kExpected[] = {50, 60, 70, 80, 90, 0, 10, 20, 30, 40};
    // Traced from the formula: i = 0 reads step (2 + 3) mod 10 = 5, value 50; i = 5 wraps to step
    // 0, value 0.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pRead->m_aSampleStore.Sample(1, i), kExpected[i]) << i;
}

TEST(CaptureFileFormat, ZoomSectionOnlyWithAZoomLevel) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    SetChannel(*pView, 0, 25);
    pView->m_nChannelCombo = 0;
    // Level -1 means no zoom, so no section is written and reading gives -1 again.
    pView->m_nZoomLevel = -1;
    EXPECT_FALSE(Save(*pView).contains("ZOOM"));
    CRecordingApplySink sink;
    EXPECT_EQ(Load(Save(*pView), sink)->m_nZoomLevel, -1);

    pView->m_nZoomLevel = 2;
    pView->m_abZoomState = {1, 0, 1, 0};
    pView->m_adZoomXMin[2] = 150.5;
    pView->m_adZoomXMax[2] = 900.25;
    const QByteArray bytes = Save(*pView);
    // The ZOOM tag is followed directly by the level as 32 bits.
    EXPECT_TRUE(bytes.contains(QByteArray("ZOOM\n") + Hex("02000000")));
    auto pRead = Load(bytes, sink);
    EXPECT_EQ(pRead->m_nZoomLevel, 2);
    EXPECT_EQ(pRead->m_abZoomState, pView->m_abZoomState);
    EXPECT_EQ(pRead->m_adZoomXMin, pView->m_adZoomXMin);
    EXPECT_EQ(pRead->m_adZoomXMax, pView->m_adZoomXMax);
}

TEST(CaptureFileFormat, AnEmptyVisibleCursorLabelIsACountOfZero) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    SetChannel(*pView, 0, 25);
    pView->m_nChannelCombo = 0;
    pView->m_labelCursor.m_bVisible = 1;
    // A visible label with empty text is written as the visibility byte 1 and a 32-bit length 0,
    // with the MEDIAN tag directly after.
    EXPECT_TRUE(Save(*pView).contains(QByteArray("CURLBL") + Hex("0100000000") + "MEDIAN"));
}

namespace {
// A view with every section's state set to values of its own.
void FillEverySection(CFileTestView& v) {
    // All four channels are on with different codes, so the per-channel special cases of applying
    // all take part.
    SetChannel(v, 0, 100); // drop counter
    SetChannel(v, 1, 83);  // photogate
    SetChannel(v, 2, 669); // area
    SetChannel(v, 3, 25);
    v.m_nChannelCombo = 11;
    v.m_nRateCode = 50;
    v.m_fSampleRate = 50.0f;
    v.m_nDuration = 10;
    v.m_nSampleCount = 20;
    v.m_bStoreFromZero = 1;
    // Every channel and index gets a distinct value, so a sample read into the wrong place shows
    // up.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < 20; ++i)
            v.m_aSampleStore.SetSample(ch, i, 100 * ch + i);
    v.m_bPrintInfo = 1;
    // The 300-character text of a non-Latin-1 letter checks that wide texts keep characters beyond
    // 8 bits.
    v.m_strPrintInfo = {"Class 9B", "Ann Lee", QString(300, QChar(u'ậ')), "Cooling water"};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        v.m_abZeroOn[ch] = static_cast<BYTE>(ch % 2);
        v.m_afZeroOffset[ch] = 0.25f * ch;
        v.m_afDropVolume[ch] = 0.05f + 0.01f * ch;
        v.m_adXMin[ch] = ch;
        v.m_adXMax[ch] = 1000 + ch;
        v.m_adYMin[ch] = -5 - ch;
        v.m_adYMax[ch] = 5 + ch;
        v.m_aChannelUnit[ch].fMin = -1.5f * ch;
        v.m_aChannelUnit[ch].fMax = 2.5f * ch;
        v.m_aChannelUnit[ch].strUnit = QStringLiteral("u%1").arg(ch);
        v.m_aChannelUnit[ch].nDecimals = static_cast<WORD>(ch);
        v.m_strSensorName[ch] = QStringLiteral("Sensor %1 °C").arg(ch);
        v.m_anTracePixelMax[ch] = 400 + ch;
        v.m_anTracePixelMin[ch] = 10 + ch;
        v.m_abMedian[ch] = ch == 1 ? 1 : 0;
        v.m_afEqualizeOffset[ch] = 0.5f + ch;
        v.m_anSavedChannelOn[ch] = ch % 2;
        v.m_adSavedYMin[ch] = -ch;
        v.m_adSavedYMax[ch] = 10.0 * ch;
        v.m_szSavedUnit[ch] = QStringLiteral("s%1").arg(ch);
        v.m_anSavedCode[ch] = static_cast<WORD>(500 + ch);
        v.m_afSavedRange[ch] = {-0.5f * ch, 0.5f * ch};
    }
    // The area channel (2) shows the range of the integrated channel (3).
    v.m_aChannelUnit[2].fMin = v.m_aChannelUnit[3].fMin;
    v.m_aChannelUnit[2].fMax = v.m_aChannelUnit[3].fMax;
    v.m_adYMin[2] = v.m_adYMin[3];
    v.m_adYMax[2] = v.m_adYMax[3];
    v.m_nDropSetting = 4;
    v.m_nZoomLevel = 1;
    v.m_abZoomState = {1, 1, 0, 0};
    v.m_adZoomXMin[1] = 10;
    v.m_adZoomXMax[1] = 90;
    v.m_bXYMode = 0;
    v.m_anXYSaved = {1, 2, 3, 4, 5, 6};
    v.m_nCurChannel = 3;
    v.m_bHideMeasureMarks = 0;
    v.m_nCursorMode = 3;
    v.m_afCursorValue = {100.5f, 800.25f, 1.5f, -2.5f};
    v.m_labelCursor = {1, QStringLiteral("dt = 0.700 s")};
    v.m_bSeparateX = 1;
    // Nine flags, of which the round trip checks indices 0 and 4 to 8.
    v.m_abDifferentiation = {1, 0, 0, 0, 1, 1, 0, 1, 0};
    v.m_nDownscaleCount = 5;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // Five display values per channel, matching the downscale count of 5.
        v.m_adDisplay[ch].resize(5);
        for (int i = 0; i < 5; ++i)
            v.m_adDisplay[ch][i] = ch + 0.125 * i;
    }
    v.m_bDataAnalysis = 1;
    v.m_bLinearRegression = 1;
    v.m_nRegressionLineChannel = 0;
    v.m_nSavedChannelCombo = 4;
    v.m_nSavedCurChannel = 2;
    v.m_labelResult = {1, QStringLiteral("y = 2.000x + 1.000")};
    v.m_bBoxSelect = {0, 1};
    v.m_afBoxSelectValue = {120.0f, 480.0f};
    v.m_nRegressionChannel = 2;
    v.m_bOwnDataPlotted = 1;
    v.m_bOwnDataConnect = 0;
    v.m_bOwnDataShowMarkers = 1;
    v.m_bEqualizeOn = 1;
    v.m_nEqualizeState = 2;
    v.m_bAutoStop = 1;
    v.m_bMeterMode = 1;
    v.m_nDeviceType = 7;
    v.m_nStretchStep = 3;
    v.m_bPhotogateSpeed = 1;
    v.m_fPhotogateWidth = 25.0f;
    v.m_bPhotogateFirstDip = 0;
    v.m_bPhotogateDipHigh = 1;
    v.m_aPhotogateEvents[0].nCount = 2;
    v.m_aPhotogateEvents[0].afSpeed[0] = 1.25f;
    v.m_aPhotogateEvents[0].afSpeed[1] = 1.5f;
    v.m_aPhotogateEvents[0].afTime[0] = 0.5f;
    v.m_aPhotogateEvents[0].afTime[1] = 0.75f;
    v.m_fDiscDiameter = 60.0f;
    v.m_bIntegration = 1;
    // Channel 3 is integrated; its area goes to channel 2, whose range was copied above.
    v.m_nIntegrationIndex = 3;
    v.m_fIntegrationArea = 12.5f;
    v.m_fCartScale = 0.01f;
    v.m_bBleMode = 1;
}
} // namespace

TEST(CaptureFileFormat, EverySectionRoundTrips) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CFileTestView& v = *pView;
    FillEverySection(v);
    const QByteArray bytes = Save(v);
    // Every tag the writer knows must occur in a file with all of this state set.
    for (const char* pszTag :
         {"PRNINF", "ZEROCH", "BXNVER", "DRPCTR", "ZOOM\n", "CHVSCH", "CHNSEL", "XSCALE", "YSCALE",
          "CURSOR", "CURLBL", "MEDIAN", "TLSEPT", "DIFFER", "DWNSCA", "DATANA", "YRANGE", "YTITLE",
          "SNRUNI", "ANALBL", "BOXSEL", "LINREG", "INPDAT", "SENEQU", "CAPSTP", "GPHMET", "HARDID",
          "STRSEQ", "PGSPED", "ROTDIA", "INTEGR", "SMARTD", "BLUE40"})
        EXPECT_TRUE(bytes.contains(pszTag)) << pszTag;
    // Sections in the writer's order.
    EXPECT_LT(bytes.indexOf("LINREG"), bytes.lastIndexOf("SNRUNI"));
    EXPECT_LT(bytes.lastIndexOf("SNRUNI"), bytes.indexOf("INPDAT"));
    EXPECT_LT(bytes.indexOf("SMARTD"), bytes.indexOf("BLUE40"));

    CRecordingApplySink sink;
    auto pRead = Load(bytes, sink);
    const CFileTestView& r = *pRead;
    EXPECT_EQ(r.m_nFileLayout, 2);
    EXPECT_EQ(r.m_bPrintInfo, 1);
    EXPECT_EQ(r.m_strPrintInfo, v.m_strPrintInfo);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(r.m_abZeroOn[ch], v.m_abZeroOn[ch]);
        EXPECT_EQ(r.m_afZeroOffset[ch], v.m_afZeroOffset[ch]);
        EXPECT_EQ(r.m_afDropVolume[ch], v.m_afDropVolume[ch]);
        EXPECT_EQ(r.m_adXMin[ch], v.m_adXMin[ch]);
        EXPECT_EQ(r.m_adXMax[ch], v.m_adXMax[ch]);
        EXPECT_EQ(r.m_adYMin[ch], v.m_adYMin[ch]);
        EXPECT_EQ(r.m_adYMax[ch], v.m_adYMax[ch]);
        EXPECT_EQ(r.m_aChannelUnit[ch].fMin, v.m_aChannelUnit[ch].fMin);
        EXPECT_EQ(r.m_aChannelUnit[ch].fMax, v.m_aChannelUnit[ch].fMax);
        EXPECT_EQ(r.m_aChannelUnit[ch].strUnit, v.m_aChannelUnit[ch].strUnit);
        EXPECT_EQ(r.m_aChannelUnit[ch].nDecimals, v.m_aChannelUnit[ch].nDecimals);
        EXPECT_EQ(r.m_strSensorName[ch], v.m_strSensorName[ch]);
        EXPECT_EQ(r.m_afEqualizeOffset[ch], v.m_afEqualizeOffset[ch]);
        // Applying clears the median flag of the area channel, so channel 2 reads 0 even though
        // the view set it from ch == 1.
        EXPECT_EQ(r.m_abMedian[ch], ch == 2 ? 0 : v.m_abMedian[ch]); // the area channel's median is cleared
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(r.m_aSampleStore.Sample(ch, i), 100 * ch + i);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(r.m_adDisplay[ch][i], v.m_adDisplay[ch][i]);
        // Own data: store entries 1 .. N at positions 1 .. N.
        for (int j = 1; j < 20; ++j)
            EXPECT_EQ(r.m_adOwnDataValues[ch][j], 100 * ch + j);
    }
    EXPECT_EQ(r.m_nDropSetting, 4);
    EXPECT_EQ(r.m_nZoomLevel, 1);
    EXPECT_EQ(r.m_abZoomState, v.m_abZoomState);
    EXPECT_EQ(r.m_adZoomXMin, v.m_adZoomXMin);
    EXPECT_EQ(r.m_anXYSaved, v.m_anXYSaved);
    EXPECT_EQ(r.m_anTracePixelMax, v.m_anTracePixelMax);
    EXPECT_EQ(r.m_anTracePixelMin, v.m_anTracePixelMin);
    // Derived from channel 0's pixel bounds over the rate of 50: 400 × 1000 / 50 = 8000 and 10 ×
    // 1000 / 50 = 200.
    EXPECT_FLOAT_EQ(r.m_afXYScale[1], 400 * 1000.0f / 50.0f);
    EXPECT_FLOAT_EQ(r.m_afXYScale[0], 10 * 1000.0f / 50.0f);
    EXPECT_EQ(r.m_nCurChannel, 3);
    // A channel selection read from the file is also flagged as coming from the file.
    EXPECT_EQ(r.m_bFileChannelSelected, 1);
    EXPECT_EQ(r.m_bHideMeasureMarks, 0);
    EXPECT_EQ(r.m_nCursorMode, 3);
    EXPECT_EQ(r.m_afCursorValue, v.m_afCursorValue);
    EXPECT_EQ(r.m_labelCursor.m_bVisible, 1);
    EXPECT_EQ(r.m_labelCursor.m_strText, v.m_labelCursor.m_strText);
    EXPECT_EQ(r.m_bSeparateX, 1);
    for (int i : {0, 4, 5, 6, 7, 8})
        EXPECT_EQ(r.m_abDifferentiation[i], v.m_abDifferentiation[i]) << i;
    EXPECT_EQ(r.m_nDownscaleCount, 5);
    EXPECT_EQ(r.m_bDataAnalysis, 1);
    EXPECT_EQ(r.m_nSavedChannelCombo, 4);
    EXPECT_EQ(r.m_nSavedCurChannel, 2);
    EXPECT_EQ(r.m_anSavedChannelOn, v.m_anSavedChannelOn);
    EXPECT_EQ(r.m_adSavedYMin, v.m_adSavedYMin);
    EXPECT_EQ(r.m_adSavedYMax, v.m_adSavedYMax);
    EXPECT_EQ(r.m_szSavedUnit, v.m_szSavedUnit);
    EXPECT_EQ(r.m_anSavedCode, v.m_anSavedCode);
    EXPECT_EQ(r.m_afSavedRange, v.m_afSavedRange);
    EXPECT_EQ(r.m_labelResult.m_bVisible, 1);
    EXPECT_EQ(r.m_labelResult.m_strText, v.m_labelResult.m_strText);
    EXPECT_EQ(r.m_bBoxSelect, v.m_bBoxSelect);
    EXPECT_EQ(r.m_afBoxSelectValue, v.m_afBoxSelectValue);
    EXPECT_EQ(r.m_bBoxFromFile, 1);
    EXPECT_EQ(r.m_bLinearRegression, 1);
    EXPECT_EQ(r.m_nRegressionChannelFile, 2);
    EXPECT_EQ(r.m_bOwnDataPlotted, 1);
    EXPECT_TRUE(sink.m_bOwnPlotted);
    // Applying own data resets the sink's own-data plot exactly once before plotting.
    EXPECT_EQ(sink.m_nOwnResets, 1);
    EXPECT_EQ(r.m_bOwnDataConnect, 0);
    EXPECT_EQ(r.m_bOwnDataShowMarkers, 1);
    EXPECT_EQ(r.m_bEqualizeOn, 1);
    EXPECT_EQ(r.m_nEqualizeState, 2);
    EXPECT_EQ(r.m_bAutoStop, 1);
    EXPECT_EQ(r.m_nGraphMeter, 0);
    EXPECT_EQ(r.m_nDeviceType, 7);
    EXPECT_EQ(r.m_nFileStretchStep, 2);
    EXPECT_EQ(r.m_bPhotogateSpeed, 1);
    EXPECT_EQ(r.m_fPhotogateWidth, 25.0f);
    EXPECT_EQ(r.m_bPhotogateFirstDip, 0);
    EXPECT_EQ(r.m_bPhotogateDipHigh, 1);
    // One photogate channel, because only channel 1 carries the photogate code.
    EXPECT_EQ(r.m_nPhotogateChannels, 1);
    EXPECT_EQ(r.m_aPhotogateEvents[0].nCount, 2);
    EXPECT_EQ(r.m_aPhotogateEvents[0].afSpeed[1], 1.5f);
    EXPECT_EQ(r.m_aPhotogateEvents[0].afTime[1], 0.75f);
    EXPECT_EQ(r.m_fDiscDiameter, 60.0f);
    EXPECT_EQ(r.m_bIntegration, 1);
    EXPECT_EQ(r.m_nIntegrationIndex, 3);
    EXPECT_EQ(r.m_fIntegrationArea, 12.5f);
    // The integrated channel is 3, and its area lands in channel 2.
    EXPECT_EQ(r.m_nIntegrationChannel, 2);
    EXPECT_EQ(r.m_fCartScale, 0.01f);
    EXPECT_EQ(r.m_bBleMode, 1);
}

TEST(CaptureFileFormat, LongTextsShareOneCap) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    SetChannel(*pView, 0, 25);
    pView->m_nChannelCombo = 0;
    pView->m_bPrintInfo = 1;
    // The third text is 50 characters over the cap shared by all texts.
    pView->m_strPrintInfo = {"c", "n", QString(MAX_TEXT_CHARS + 50, QChar('x')), "t"};
    CRecordingApplySink sink;
    auto pRead = Load(Save(*pView), sink);
    // The over-long text comes back cut to exactly MAX_TEXT_CHARS characters.
    EXPECT_EQ(pRead->m_strPrintInfo[2], QString(MAX_TEXT_CHARS, QChar('x')));
    // The text after the cut one still reads correctly, so the cut leaves the reader at the right
    // position.
    EXPECT_EQ(pRead->m_strPrintInfo[3], "t");
}

namespace {
// The header of a hand-made file: one channel (slot 1, code 25), 10
// samples/s for 5 s, three samples.
QByteArray HandHeader(const char* pszMagic, int nLayout, bool bSigned = false) {
    CFileBuilder b;
    // Combination 0 and one entry, channel 1 with code 25, at rate 10 for 5 s, and three samples.
    b.Raw(pszMagic).I32(0).I16(1).I16(25).I32(10).I32(5).Raw("data").I32(3);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // Layout 1 holds only the active channel's block; layout 2 holds all four, with zeros for
        // the others.
        if (nLayout == 1 && ch != 1) continue;
        for (int i = 0; i < 3; ++i)
            b.I16(ch == 1 ? (bSigned ? -5 + i : 100 + i) : 0);
    }
    return b.Bytes();
}
} // namespace

TEST(CaptureFileFormat, DeepZoomLevelsAreReadAsTheDeepestWindowTheFileHolds) {
    // Levels 10 to 12 exist on the second interface kind; the section holds
    // the windows of levels 0 to 9. Only a level no interface has is refused.
    const struct {
        int nLevel;
        bool bRead;
        int nReadAs;
    } kCases[] = {{-1, true, -1}, {0, true, 0},  {9, true, 9},   {10, true, 9},
                  {11, true, 9},  {12, true, 9}, {13, false, 0}, {-2, false, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nLevel);
        for (bool bVqd : {false, true}) {
            CFileBuilder zoom;
            // Level, four zoom-state bytes, and then 20 doubles: the minima of levels 0 to 9,
            // followed by their maxima.
            zoom.Raw(bVqd ? "ZOOMIF" : "ZOOM\n").I32(c.nLevel).U8(1).U8(0).U8(0).U8(0);
            for (int i = 0; i < 20; ++i)
                zoom.F64(i < 10 ? 100.0 * i : 100.0 * (i - 10) + 50.0);
            // A section after the zoom section proves reading carries on past it.
            zoom.Raw("CAPSTP").I32(1);
            CCaptureFileData d;
            QString strError;
            const bool bOk = Parse(HandHeader("VKRBF4", 2) + zoom.Bytes(), d, &strError, bVqd);
            ASSERT_EQ(bOk, c.bRead) << strError.toStdString();
            if (!bOk) {
                // A refused level must be named in the message with the value the file held.
                EXPECT_TRUE(strError.contains(QStringLiteral("zoom level %1").arg(c.nLevel)))
                    << strError.toStdString();
                continue;
            }
            CRecordingApplySink sink;
            auto pView = std::make_unique<CFileTestView>(CAPACITY);
            ApplyCaptureFile(d, *pView, sink);
            EXPECT_EQ(pView->m_nZoomLevel, c.nReadAs);
            // The .vqd variant holds these x values in units 1000 times smaller, so they are read
            // back multiplied by 1000.
            const double dScale = bVqd ? 1000.0 : 1.0;
            EXPECT_EQ(pView->m_adZoomXMin[9], 900.0 * dScale);
            EXPECT_EQ(pView->m_adZoomXMax[9], 950.0 * dScale);
            EXPECT_EQ(pView->m_bAutoStop, 1); // the sections after it are read
        }
    }
    // The writer writes a deep level as the deepest window it holds.
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    SetChannel(*pView, 0, 25);
    pView->m_nChannelCombo = 0;
    pView->m_nZoomLevel = 12;
    // Level 12 is written as level 9, the deepest window the section has.
    EXPECT_TRUE(Save(*pView).contains(QByteArray("ZOOM\n") + Hex("09000000")));
}

TEST(CaptureFileFormat, OlderMagicsAndLayoutsAreRead) {
    struct CCase {
        const char* pszMagic;
        int nLayout;
        bool bWide;
    };
    // Each magic gives a layout and a text form: J and 2 are narrow, 3 and 4 wide; J and 3 use
    // layout 1.
    for (const CCase& c : {CCase{"VKRBFJ", 1, false}, CCase{"VKRBF2", 2, false}, CCase{"VKRBF3", 1, true},
                           CCase{"VKRBF4", 2, true}}) {
        SCOPED_TRACE(c.pszMagic);
        CFileBuilder s;
        s.Raw("PRNINF");
        // Title, name, class, comments; the comments hold a line feed and an 8-bit é.
        const QString astr[] = {"Title", "Name", "Class", QStringLiteral("a\né")};
        for (const QString& str : astr) {
            if (c.bWide)
                s.Wide(str);
            else
                s.Narrow(str == astr[3] ? QByteArray("a\n\xE9") : str.toLatin1());
        }
        // The version text is always narrow here, whatever the magic.
        s.Raw("BXNVER").Narrow("0705001").Raw("ANALBL").U8(1);
        if (c.bWide)
            s.Wide("Slope 2");
        else
            s.Narrow("Slope 2");
        s.Raw("CAPSTP").I32(1);
        CRecordingApplySink sink;
        auto pRead = Load(HandHeader(c.pszMagic, c.nLayout) + s.Bytes(), sink);
        EXPECT_EQ(pRead->m_nFileLayout, c.nLayout);
        EXPECT_EQ(pRead->m_bFileWideText, c.bWide ? 1 : 0);
        EXPECT_EQ(pRead->m_abChannelOn[1], 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pRead->m_aSampleStore.Sample(1, i), 100 + i);
        // The texts are stored in the file in the order title, name, class, comments. They are
        // read into indices 3, 1, 0 and 2.
        EXPECT_EQ(pRead->m_strPrintInfo[3], "Title");
        EXPECT_EQ(pRead->m_strPrintInfo[1], "Name");
        EXPECT_EQ(pRead->m_strPrintInfo[0], "Class");
        EXPECT_EQ(pRead->m_strPrintInfo[2], QStringLiteral("a\né"));
        EXPECT_EQ(pRead->m_strFileVersion, "0705001");
        EXPECT_EQ(pRead->m_labelResult.m_strText, "Slope 2");
        EXPECT_EQ(pRead->m_bAutoStop, 1);
    }
}

TEST(CaptureFileFormat, TheVqdVariant) {
    CFileBuilder b;
    // Two entries, the second with an index outside 0-3 (ignored).
    b.Raw("VKRBF4").I32(1).I16(0).I16(573).I16(7).I16(30).I32(10).I32(5).Raw("data").I32(3);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < 3; ++i)
            b.I16(ch == 0 ? -5 + i : 0);
    b.Raw("PRNINF");
    for (const char* psz : {"T", "N", "C", "Comments"}) {
        // Each .vqd text is a 32-bit length, two bytes the reader must skip, and then 16-bit
        // characters.
        b.I32(static_cast<int>(strlen(psz))).U8('x').U8('y');
        for (const char* p = psz; *p; ++p)
            b.I16(*p);
    }
    // The zoom window is 0.5 to 2.0 in the file, read as 500 to 2000.
    b.Raw("ZOOMIF").I32(1).U8(1).U8(0).U8(0).U8(0);
    for (int i = 0; i < 20; ++i)
        b.F64(i < 10 ? 0.5 : 2.0);
    // The cursor's x values 0.25 and 0.75 are read as 250 and 750 at indices 0 and 1. The value
    // 1.0 reaches index 2 unscaled.
    b.Raw("CURSOR").U8(1).I32(2).F32(0.25f).F32(1.0f).F32(0.75f).F32(2.0f);
    // Channel 2 is off in this file, so the selection falls back to the first active channel, 0,
    // and is flagged as such.
    b.Raw("CHNSEL").I32(2);
    b.Raw("PADANA").U8(1).I32(2).I32(3).F64(4).F64(5);
    b.Raw("SMARTD").F32(9.0f); // not a .vqd section: skipped as a tag
    CRecordingApplySink sink;
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CCaptureFileData d;
    QString strError;
    ASSERT_TRUE(ParseCaptureFile(b.Bytes(), true, CAPACITY, "/tmp/a.vqd", d, strError))
        << strError.toStdString();
    ApplyCaptureFile(d, *pView, sink);
    const CFileTestView& r = *pView;
    EXPECT_EQ(r.m_abChannelOn[0], 1);
    EXPECT_EQ(r.ActiveChannelCount(), 1);
    // Signed samples, no 5000 scaling.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.m_aSampleStore.Sample(0, i), -5 + i);
    EXPECT_EQ(r.m_strPrintInfo[2], "Comments");
    EXPECT_EQ(r.m_strPrintInfo[3], "T");
    EXPECT_EQ(r.m_nZoomLevel, 1);
    EXPECT_EQ(r.m_adZoomXMin[0], 500.0);
    EXPECT_EQ(r.m_adZoomXMax[0], 2000.0);
    EXPECT_EQ(r.m_bHideMeasureMarks, 0);
    EXPECT_EQ(r.m_afCursorValue[0], 250.0f);
    EXPECT_EQ(r.m_afCursorValue[1], 750.0f);
    EXPECT_EQ(r.m_afCursorValue[2], 1.0f);
    EXPECT_EQ(r.m_labelCursor.m_bVisible, 1);
    EXPECT_EQ(r.m_labelCursor.m_strText, " ");
    EXPECT_EQ(sink.m_nTitlesHidden, 1);
    EXPECT_EQ(r.m_nCurChannel, 0);
    EXPECT_EQ(r.m_bFileSelectedFirstActive, 1);
    EXPECT_EQ(r.m_fCartScale, 0.0075f);
    // SMARTD is unknown to the .vqd reader, so it counts as at least one unknown tag.
    EXPECT_GE(d.nUnknownTags, 1);
}

TEST(CaptureFileFormat, AnUnknownTagMakesTheBodysFirstSixBytesTheNextTag) {
    // The unknown tag's next six bytes are taken as the next tag, so CAPSTP is still read.
    const QByteArray bytes = HandHeader("VKRBF4", 2) + "QWERTY" + "CAPSTP" + Hex("01000000");
    CCaptureFileData d;
    ASSERT_TRUE(Parse(bytes, d));
    EXPECT_EQ(d.nUnknownTags, 1);
    EXPECT_EQ(d.nAutoStop.value_or(0), 1);
}

TEST(CaptureFileFormat, TheSecondUnitSectionWins) {
    CFileBuilder s;
    s.Raw("SNRUNI");
    for (int ch = 0; ch < 4; ++ch)
        s.Wide("V");
    // A LINREG section between the two unit sections shows a later SNRUNI replaces an earlier one
    // even when other sections lie between them.
    s.Raw("LINREG").U8(0).I32(0).Raw("SNRUNI");
    for (int ch = 0; ch < 4; ++ch)
        s.Wide("mA");
    CRecordingApplySink sink;
    auto pRead = Load(HandHeader("VKRBF4", 2) + s.Bytes(), sink);
    EXPECT_EQ(pRead->m_aChannelUnit[1].strUnit, "mA");
}

TEST(CaptureFileFormat, CombinationMinusOneReadsNoEntries) {
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    // No channel is on, so the writer uses combination -1 with no entries.
    pView->m_nSampleCount = 0;
    const QByteArray bytes = Save(*pView);
    // 18 bytes: the magic and three 32-bit fields, combination -1, rate code 1000 and duration 1,
    // with no entries between them.
    EXPECT_EQ(bytes.left(18).toHex(), (QByteArray("VKRBF4") + Hex("ffffffff"
                                                                  "e8030000"
                                                                  "01000000"))
                                          .toHex());
    CRecordingApplySink sink;
    auto pRead = Load(bytes, sink);
    EXPECT_EQ(pRead->ActiveChannelCount(), 0);
    EXPECT_EQ(pRead->m_nRateCode, 1000);
}

TEST(CaptureFileFormat, IntegrationGivesTheAreaChannelTheIntegratedRange) {
    for (bool bIntegr : {false, true}) {
        CFileBuilder b;
        // Channel 0 with code 25 and channel 1 with code 669 (the area code), at rate 10 for 1 s
        // with one sample.
        b.Raw("VKRBF4").I32(1).I16(0).I16(25).I16(1).I16(669).I32(10).I32(1).Raw("data").I32(1);
        for (int ch = 0; ch < 4; ++ch)
            b.I16(ch == 0 ? 1000 : 0);
        // Eight doubles: the first four are the lower y bounds, the last four the upper ones, each
        // indexed by channel.
        b.Raw("YSCALE");
        for (double d : {-2.0, 0.0, 0.0, 0.0, 8.0, 1.0, 1.0, 1.0})
            b.F64(d);
        // Integrates channel 0 with a stored area of 3.5.
        if (bIntegr) b.Raw("INTEGR").I16(0).F32(3.5f);
        auto pView = std::make_unique<CFileTestView>(CAPACITY);
        // Calibration and range set on the view before applying, so the area channel can be seen
        // to take channel 0's values.
        pView->m_aChannelCoef[0].nCalType = 1;
        pView->m_aChannelCoef[0].fSlope = 2.0f;
        pView->m_aChannelCoef[0].fOffset = 0.0f;
        pView->m_aChannelUnit[0].fMin = -4.0f;
        pView->m_aChannelUnit[0].fMax = 4.0f;
        CCaptureFileData d;
        ASSERT_TRUE(Parse(b.Bytes(), d));
        CRecordingApplySink sink;
        ApplyCaptureFile(d, *pView, sink);
        EXPECT_EQ(pView->m_bIntegration, bIntegr ? 1 : 0);
        if (!bIntegr) continue;
        EXPECT_EQ(pView->m_nIntegrationChannel, 1);
        EXPECT_EQ(pView->m_aChannelUnit[1].fMin, -4.0f);
        EXPECT_EQ(pView->m_aChannelUnit[1].fMax, 4.0f);
        // The area channel gets channel 0's file y range, -2 to 8, and not its own 0 to 1.
        EXPECT_EQ(pView->m_adYMin[1], -2.0);
        EXPECT_EQ(pView->m_adYMax[1], 8.0);
        EXPECT_EQ(sink.m_anAxisChannel, std::vector<int>{1});
        EXPECT_EQ(pView->m_anTwoPointA[1], pView->m_anTwoPointA[0]);
    }
}

TEST(CaptureFileFormat, WriteFailuresAreReportedAndLeaveTheOldFile) {
    CTestDir dir;
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    SetChannel(*pView, 0, 25);
    pView->m_nChannelCombo = 0;
    pView->m_nSampleCount = 4000;
    pView->m_bStoreFromZero = 1;
    const CCaptureFileData d = CollectCaptureFile(*pView);
    QString strError;
    // A folder that does not exist.
    EXPECT_FALSE(WriteCaptureFileData(dir.File("missing/run1.tka"), d, nullptr, strError));
    // A missing folder gets a message naming both the file and the folder.
    EXPECT_EQ(strError, "Cannot save " + dir.File("missing/run1.tka") + ".\nThe folder " + dir.File("missing") +
                            " does not exist.");

    // A disk that fills up while writing: the old file stays whole, no temporary is left.
    const QString strPath = dir.Write("run1.tka", QByteArray("old contents"));
    // Exceeding the file-size limit raises SIGXFSZ, which would otherwise end the process;
    // ignored, the write call fails instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // 8000 bytes is far below the 4 × 4000 × 2 = 32000 sample bytes, so the write must fail
    // partway.
    small.rlim_cur = 8000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool bWritten = WriteCaptureFileData(strPath, d, nullptr, strError);
    // Restored before any expectation, so a failure below cannot leave later writes limited.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(bWritten);
    EXPECT_TRUE(strError.startsWith("Cannot save " + strPath)) << strError.toStdString();
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old contents");
    // Only the original file is in the folder afterwards, so no partial or temporary file was
    // left.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"run1.tka"});

    // And a good write replaces it.
    ASSERT_TRUE(WriteCaptureFileData(strPath, d, nullptr, strError));
    // The written file is exactly as long as the in-memory bytes of the same data.
    EXPECT_EQ(QFileInfo(strPath).size(), CaptureFileBytes(d).size());
}

TEST(CaptureFileFormat, PathsAreJudgedByTheFileNamesExtension) {
    // Only the last path component counts: the dot in the folder name "run.1" gives no extension.
    EXPECT_EQ(FileExtension("/home/ann/run.1/data"), "");
    // Extensions are compared lower-cased.
    EXPECT_EQ(FileExtension("/home/ann/run.1/data.TKA"), "tka");
    EXPECT_EQ(FileExtension("run2.x"), "x");
    // A backslash also separates components, so "data.d" is a folder and "run1" has no extension.
    EXPECT_EQ(FileExtension("C:\\data.d\\run1"), "");
    EXPECT_EQ(FileNamePart("/home/ann/run1.tka"), "run1.tka");
}

TEST(CaptureFileFormat, AFileReadFromDiskKeepsItsSamplesThereUntilApplied) {
    CTestDir dir;
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    SetChannel(*pView, 1, 25);
    SetChannel(*pView, 3, 573);
    // Channels 1 and 3 with 3000 samples each, so the sample blocks are larger than the raw bytes
    // the read keeps.
    pView->m_nChannelCombo = 6;
    pView->m_nSampleCount = 3000;
    pView->m_bStoreFromZero = 1;
    for (int i = 0; i < 3000; ++i) {
        pView->m_aSampleStore.SetSample(1, i, i % 4096);
        pView->m_aSampleStore.SetSample(3, i, 0.5);
    }
    const CCaptureFileData written = CollectCaptureFile(*pView);
    QString strError;
    const QString strPath = dir.File("run1.tka");
    CStoreSampleSource source(*pView);
    ASSERT_TRUE(WriteCaptureFileData(strPath, written, &source, strError));

    for (bool bCutAfterReading : {false, true}) {
        SCOPED_TRACE(bCutAfterReading);
        CCaptureFileData d;
        ASSERT_TRUE(ReadCaptureFileData(strPath, false, CAPACITY, d, strError)) << strError.toStdString();
        // The 4 × 3000 × 2 = 24000 sample bytes stay on disk; only the header and sections are
        // held.
        EXPECT_TRUE(d.rawFile.size() < 1000); // header and sections only
        if (bCutAfterReading) {
            // Another program shortens the file before it is applied.
            QFile file(strPath);
            // Keeps the first three channel blocks whole (2 × 3000 × 3 bytes) and the first 1000
            // samples of channel 3.
            ASSERT_TRUE(file.resize(26 + 16 + 2 * 3000 * 3 + 2 * 1000));
        }
        auto pRead = std::make_unique<CFileTestView>(CAPACITY);
        CRecordingApplySink sink;
        // Applying reports false when the file no longer holds all its samples, and true
        // otherwise.
        EXPECT_EQ(ApplyCaptureFile(d, *pRead, sink), !bCutAfterReading);
        EXPECT_EQ(pRead->m_aSampleStore.Sample(1, 2999), 2999);
        EXPECT_EQ(pRead->m_aSampleStore.Sample(3, 999), 0.5);
        // Samples past the cut read as 0, while those before it keep their values.
        EXPECT_EQ(pRead->m_aSampleStore.Sample(3, 2999), bCutAfterReading ? 0.0 : 0.5);
        EXPECT_EQ(pRead->m_nCurChannel, pView->m_nCurChannel);
    }
}

// The drop counter's setting byte of a file indexes seven maximum volumes;
// any other value is taken as the nearest of them.
TEST(CaptureFileApply, TheDropSettingIsKeptInsideTheList) {
    const struct {
        int nByte;
        int nSetting;
    } kCases[] = {{0, 0}, {4, 4}, {6, 6}, {7, 6}, {255, 6}};
    for (const auto& c : kCases) {
        CCaptureFileData d;
        // Only the drop section is set, so applying touches only the drop setting among these
        // fields.
        d.drop = CCaptureFileData::CDrop{};
        d.drop->nSetting = static_cast<BYTE>(c.nByte);
        CFileTestView view(CAPACITY);
        CRecordingApplySink sink;
        ApplyCaptureFile(d, view, sink);
        EXPECT_EQ(view.m_nDropSetting, c.nSetting) << c.nByte;
    }
}
