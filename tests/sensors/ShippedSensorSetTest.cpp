/*
 * Loads the installed sensor data set (auto-id file, sensor definitions and auto-id load table)
 * before each test and checks it against rules the program relies on. SetUp points the global
 * install folder at the staged or installed share folder, and TearDown restores the old folder. A
 * recording notifier catches any message raised during the loads. The tests then require that each
 * specially treated code has a named, calibrated record, that no record uses code 11, that
 * own-channel records follow group 11 id 2, that calibrations stay inside each record's range, and
 * that the identification tables agree with the records.
 */
#include "acquisition/CaptureState.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannels.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

namespace {

// Prefers the staged install folder; when that is empty, it falls back to the share folder next to
// the test binary's directory.
QString ShippedDir() {
    QString strDir = StagedInstallDir();
    if (strDir.isEmpty()) strDir = QCoreApplication::applicationDirPath() + "/../share/noverascope";
    return strDir;
}

// Every code the program treats specially or gives its own capture defaults.
const int SPECIAL_CODES[] = {
    53,  54,  56,  60,  61,  62,  63,  65,  68,  69,  80,  81,  83,  84,  87,  88,  93,  94,  98,  100,
    165, 308, 323, 326, 358, 363, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 415, 571, 572, 573,
    574, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 585, 586, 587, 588, 589, 590, 591, 592, 593,
    594, 595, 599, 600, 601, 602, 603, 604, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615, 616, 617,
    618, 619, 620, 621, 622, 623, 624, 625, 626, 628, 631, 632, 633, 635, 636, 638, 639, 640, 641, 644,
    648, 650, 651, 652, 653, 654, 655, 656, 657, 658, 659, 660, 669, 671, 672, 681, 684, 994};

class ShippedSensorSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Checking for uvf.txt first stops SetUp and prints the searched folder, instead of
        // letting every later check fail on an empty catalogue.
        ASSERT_TRUE(QFileInfo::exists(ShippedDir() + "/uvf54/uvf.txt")) << ShippedDir().toStdString();
        // The old folder is kept so that TearDown can put it back, and later tests in the same
        // binary see the original path.
        m_strOldDir = g_strInstallDir;
        SetInstallDir(ShippedDir());
        // The guard lives only for the three loads, so m_notifier records messages raised while
        // loading and nothing after SetUp.
        CScopedNotifier guard(&m_notifier);
        m_cat.LoadAutoIdFile(UVF_FOLDER_DEFAULT);
        m_cat.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        m_nUploadResult = m_cat.LoadAutoIdLoadTable();
    }
    void TearDown() override { SetInstallDir(m_strOldDir); }

    QString m_strOldDir;
    CRecordingNotifier m_notifier;
    CSensorCatalogue m_cat;
    int m_nUploadResult = 0;
};

TEST_F(ShippedSensorSetTest, LoadsWithoutASingleMessage) {
    const auto texts = m_notifier.Texts();
    // The streamed text is only built when the expectation fails, which means texts has an entry,
    // so front() is valid there.
    EXPECT_TRUE(texts.empty()) << texts.front().toStdString();
    EXPECT_EQ(m_nUploadResult, 1);
    EXPECT_GE(m_cat.m_CoefList.size(), 1038u);
    EXPECT_EQ(m_cat.m_anUvfVersion[0], UVF_FOLDER_DEFAULT);
    EXPECT_EQ(m_cat.m_GroupList.at(0).strName, "Group1(Noverascope)");
    EXPECT_EQ(m_cat.m_nAutoIdLoadCount, 100);
}

TEST_F(ShippedSensorSetTest, EverySpecialCodeIsANamedSensorWithUnitAndCalibration) {
    std::set<int> codes(std::begin(SPECIAL_CODES), std::end(SPECIAL_CODES));
    // Codes 51 to 100 are added in full, plus the codes from 1001 to 1038 that
    // IsWirelessSensorCode accepts; the set drops duplicates with SPECIAL_CODES.
    for (int nCode = 51; nCode <= 100; ++nCode)
        codes.insert(nCode);
    for (int nCode = 1001; nCode <= 1038; ++nCode)
        if (IsWirelessSensorCode(nCode)) codes.insert(nCode);
    for (int nCode : codes) {
        SCOPED_TRACE(nCode);
        QString strName;
        int nGroup0 = -1, nId = -1, nPos = -1;
        // ASSERT inside the loop ends the whole test at the first code without a record, and
        // SCOPED_TRACE names that code.
        ASSERT_TRUE(m_cat.FindSensorByCode(nCode, strName, nGroup0, nId, nPos));
        EXPECT_FALSE(strName.isEmpty());
        const CSensorStruct* pRec = m_cat.SensorAt(nPos);
        EXPECT_FALSE(pRec->strUnit.isEmpty());
        // A positive span is also needed by the range test below, which takes 0.1% of fMax - fMin
        // as its tolerance.
        EXPECT_LT(pRec->fMin, pRec->fMax);
        ASSERT_NE(m_cat.GroupAt(pRec->nGroup), nullptr);
        const CCoefStruct* pCoef = m_cat.CalibrationForCode(nCode);
        ASSERT_NE(pCoef, nullptr);
        EXPECT_GE(pCoef->nCalType, 1);
        // The record found for a code must carry that same code, so a calibration listed under the
        // wrong record fails here.
        EXPECT_EQ(pCoef->nRecord, nCode);
    }
}

TEST_F(ShippedSensorSetTest, NoSensorTheDeviceReportsHasTheCodeItNeverFeeds) {
    // The device sends no samples for a channel whose sensor has code 11: a
    // plugged sensor with that code would capture nothing.
    for (const CSensorStruct& rec : m_cat.m_SensorList) {
        SCOPED_TRACE(rec.strName.toStdString());
        EXPECT_NE(rec.nCode, 11);
    }
}

TEST_F(ShippedSensorSetTest, OwnChannelRecordsFollowGroupElevenIdTwo) {
    // Plotting own data takes the last record of group 11 id 2 for the first
    // own channel and the next records for the next ones; a position below
    // 100 is reported as wrong.
    const int nFirst = m_cat.FindSensorIndex(11, 2);
    ASSERT_GE(nFirst, 100);
    for (int i = 0; i < 4; ++i) {
        const CSensorStruct& rec = m_cat.m_SensorList.at(static_cast<std::size_t>(nFirst + i));
        EXPECT_EQ(rec.nCode, 650 + i) << i;
        EXPECT_EQ(rec.nGroup, 11) << i;
        EXPECT_EQ(rec.nId, 2 + i) << i;
    }
    // Any group 11 id 2 record must be the one FindSensorIndex returned, so a second record with
    // that pair fails.
    for (const CSensorStruct& rec : m_cat.m_SensorList) {
        if (rec.nGroup == 11 && rec.nId == 2) {
            EXPECT_EQ(&rec, &m_cat.m_SensorList[static_cast<std::size_t>(nFirst)]);
        }
    }
    // The other channels the program makes keep their group 4 ids.
    const struct {
        int nId, nCode;
    } kGroup4[] = {{1, 640},  {2, 644},  {7, 654},  {8, 655},  {9, 656},  {10, 657}, {11, 658},
                   {12, 659}, {13, 660}, {14, 669}, {15, 671}, {16, 672}, {17, 684}, {18, 994}};
    int nGroup4 = 0;
    for (const CSensorStruct& rec : m_cat.m_SensorList)
        nGroup4 += rec.nGroup == 4 ? 1 : 0;
    // The count must equal the 14 table rows, so a group 4 record missing from kGroup4 fails even
    // when every listed id matches.
    EXPECT_EQ(nGroup4, static_cast<int>(std::size(kGroup4)));
    for (const auto& r : kGroup4)
        EXPECT_EQ(m_cat.SensorCodeFromGroupId(4, r.nId), r.nCode) << r.nId;
}

TEST_F(ShippedSensorSetTest, CalibrationsGiveValuesInsideTheSensorRange) {
    // The 16-bit sensors of the channel decoder.
    const std::set<int> sixteenBit = {80,  81,  87,  88,  409, 410, 411, 574, 595, 600, 601, 602, 603,
                                      608, 618, 619, 620, 621, 622, 623, 625, 626, 628, 635, 636, 648};
    const std::set<int> ownRule = {100, 573, 592, 606, 607, 610, 611, 612, 659, 684};
    CCaptureState state(16);
    state.m_nDeviceType = 1;
    CSensorChannelState sensors;
    for (size_t i = 0; i < m_cat.m_SensorList.size(); ++i) {
        const CSensorStruct& rec = m_cat.m_SensorList[i];
        // Headings, program-made and wireless channels, and codes with a rule of their own.
        if (rec.nCode <= 2 || rec.nGroup >= 4 || ownRule.count(rec.nCode)) continue;
        SCOPED_TRACE(rec.strName.toStdString());
        SetChannelSensorRecord(m_cat, state, sensors, 0, static_cast<int>(i));
        ASSERT_TRUE(LoadChannelCalibration(m_cat, sensors, 0, rec.nCode));
        // The 16-bit flag follows the code, so the decoder reads the count against the full scale
        // chosen below.
        state.m_ab16BitChannel[0] = sixteenBit.count(rec.nCode) ? 1 : 0;
        // The channel limits are widened to ±1e9, so the test measures the calibration against the
        // record's own range and not the channel's.
        state.m_aChannelUnit[0].fMin = -1e9f;
        state.m_aChannelUnit[0].fMax = 1e9f;
        const double dFull = state.m_ab16BitChannel[0] ? 65535.0 : 4095.0;
        // For a 12-bit channel, the midpoint is 4095 × 0.5 = 2047.5 counts, passed as 2047.5 × 5 /
        // 4096 ≈ 2.499 V.
        for (double dCount : {dFull * 0.1, dFull * 0.5, dFull * 0.9}) {
            const double v = ConvertVoltsToValue(state, sensors, 0, dCount * 5.0 / 4096.0);
            // The tolerance is 0.1% of the span; for example, a -40 to 85 range allows 0.125 on
            // either side.
            EXPECT_GE(v, rec.fMin - 1e-3 * (rec.fMax - rec.fMin)) << dCount;
            EXPECT_LE(v, rec.fMax + 1e-3 * (rec.fMax - rec.fMin)) << dCount;
        }
    }
}

TEST_F(ShippedSensorSetTest, IdentificationTablesAgreeWithTheSensorRecords) {
    // Every row of the id-voltage table names a sensor, inside 0 to 4000 mV.
    int nRows = 0;
    for (const CIdVoltageRange& row : m_cat.m_pIdVoltageTable) {
        // A packed id of -1 ends the table before the end of its storage.
        if (row.nPackedId == -1) break;
        ++nRows;
        // The group sits in bits 8 to 11 and the id in the low byte; for example, 0x0204 gives
        // group 2, id 4.
        const int nGroup = (row.nPackedId >> 8) & 0x0F;
        const int nId = row.nPackedId & 0xFF;
        EXPECT_FALSE(m_cat.GetSensorName(nGroup, nId).isEmpty()) << row.nPackedId;
        // Looking up each row's midpoint voltage must return that same row, so an earlier
        // overlapping row would fail.
        EXPECT_EQ(m_cat.SensorIdFromVoltage((row.nLow + row.nHigh) / 2), row.nPackedId);
        EXPECT_LE(row.nHigh, 4000);
    }
    EXPECT_EQ(nRows, 100);
    // Sensors sharing an auto-id stand on consecutive ids of their group.
    for (int g = 1; g <= CSensorCatalogue::AUTOID_GROUPS; ++g)
        for (int id = 1; id < CSensorCatalogue::AUTOID_IDS; ++id)
            for (int k = 0; k < m_cat.GetAutoIdCount(g, id); ++k)
                EXPECT_FALSE(m_cat.GetSensorName(g, id + k).isEmpty()) << g << " " << id + k;
    // Group 1 ids are contiguous from 1, as the sensor selection lists them.
    int nGroup1 = 0;
    for (const CSensorStruct& rec : m_cat.m_SensorList)
        if (rec.nGroup == 1) {
            // The ids must run 1, 2, 3 and so on in list order; a gap or an out-of-order group 1
            // record fails.
            EXPECT_EQ(rec.nId, ++nGroup1);
        }
    EXPECT_GE(nGroup1, 162);
    // Ids the device gives a meaning.
    const struct {
        int nGroup, nId, nCode;
    } fixed[] = {{1, 1, 610}, {1, 2, 611},  {1, 3, 612},  {1, 64, 83},
                 {1, 84, 84}, {1, 161, 61}, {1, 162, 62}, {2, 681, 681}};
    for (const auto& f : fixed)
        EXPECT_EQ(m_cat.SensorCodeFromGroupId(f.nGroup, f.nId), f.nCode) << f.nId;
    EXPECT_EQ(m_cat.GetAutoIdCount(1, 4), 2); // the two temperature scales
    EXPECT_EQ(m_cat.GetSensorName(1, 5), QString::fromUtf8("Temperature (-4 to 230\u00b0F)"));
}

} // namespace
