/*
 * Tests CSensorCatalogue, which reads the sensor definition files of one version folder. These are
 * the calibration records in uvf.txt and uvf_ex.txt, and the sensor records in the UTF-16 files
 * sensors.txt and sensors_ex.txt. They also include the group names in groups.txt at the install
 * root, the AutoID.txt count table and the AUTOIDLOAD.txt id-to-voltage table. The fixture points
 * the install folder at a temporary directory and records every notifier message. Each test writes
 * the files it needs, loads them, and compares both the lists and the messages. Missing or damaged
 * input is reported and skipped, and the rest still loads. A damaged calibration record leaves a
 * placeholder so later codes keep their positions.
 */
#include "sensors/SensorCatalogue.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/Text8Bit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The uvf files are 8-bit with LF endings and the sensors files are UTF-16 with CR LF, hence two
// version lines.
const QByteArray UVF_VR = "VR\t54\t1\t0\t0\n";
const QString SENSORS_VR = QStringLiteral("VR\t54\t1\t0\t0\r\n");

// Number, serial, type, offset and slope are the variable fields. The fixed fields give the
// fLinLow of -1, fLinHigh of 6 and nZeroable of 1 that later tests check, and the slope lands in
// afA[1].
QByteArray SsLine(int nNumber, int nSerial = 5, int nType = 1, float fOffset = 0.0f, float fSlope = 1.0f) {
    return QStringLiteral("SS %1 1 0 %2 %3\t0\t0\t0\t0\t1\t0\t0\t0\t0\t0\t-1\t6\t%4\t%5\t\n")
        .arg(nNumber)
        .arg(nSerial)
        .arg(nType)
        .arg(fOffset)
        .arg(fSlope)
        .toLatin1();
}

/// A definition set in a temporary install folder, written file by file.
class SensorCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetInstallDir comes before any load, so every definition path resolves inside the
        // temporary directory.
        SetInstallDir(m_dir.Path());
        // The guard keeps the recorder installed until TearDown resets it, so no message leaks
        // into a later test.
        m_guard = std::make_unique<CScopedNotifier>(&m_notifier);
    }
    void TearDown() override { m_guard.reset(); }

    // Definition files go in the uvf54 folder for version 54, while groups.txt is written at the
    // install root.
    void Write(const QString& strName, const QByteArray& data) { m_dir.Write("uvf54/" + strName, data); }
    void WriteSensors(const QString& strName, const QString& strText) {
        m_dir.WriteUtf16("uvf54/" + strName, strText);
    }

    /// A complete, consistent small set.
    void WriteGoodSet() {
        // Record 3 has serial 17 and uvf_ex.txt adds record 4 with serial 18, so a lookup by code
        // shows which record it found.
        Write("uvf.txt", UVF_VR + SsLine(1) + SsLine(2) + SsLine(3, 17));
        Write("uvf_ex.txt", SsLine(4, 18));
        WriteSensors("sensors.txt", SENSORS_VR +
                                        "1\t1\t3\t\u00b0C\t1\t-20\t110\tTemperature (-20 to 110\u00b0C)\r\n"
                                        "1\t2\t4\tV\t2\t-6\t6\tVoltage\r\n");
        WriteSensors("sensors_ex.txt", "2\t1\t1\tlux\t0\t0\t1000\tLight\r\n");
        m_dir.Write("groups.txt", "VR 54 1 0 0\nGroup1(Noverascope)\nGroup2\n");
        Write("AutoID.txt", "VR 54 1 0 0\n1 1 2\n2 1 1\n");
        // Two entries. The first section pairs ids 257 and 513 with 100 and 200. The second gives
        // the limits 90 to 110 and 190 to 210.
        Write("AUTOIDLOAD.txt",
              "VR 54 \n//x\n2\t\t//Total Index\n//ids\n257\t100\n513\t200\n//mv\n90\t110\n190\t210\n");
    }

    void Load() {
        // AutoID is read first, so the version check inside LoadSensorDefinitions has its version
        // to compare against.
        m_cat.LoadAutoIdFile(54);
        m_cat.LoadSensorDefinitions(54);
    }

    std::vector<QString> Texts() const { return m_notifier.Texts(); }

    CTestDir m_dir;
    CRecordingNotifier m_notifier;
    std::unique_ptr<CScopedNotifier> m_guard;
    CSensorCatalogue m_cat;
};

TEST_F(SensorCatalogueTest, GoodSetLoadsWithoutMessages) {
    WriteGoodSet();
    Load();
    EXPECT_TRUE(Texts().empty()) << Texts().front().toStdString();
    ASSERT_EQ(m_cat.m_CoefList.size(), 4u);
    EXPECT_EQ(m_cat.m_CoefList[2].nSerial, 17);
    EXPECT_EQ(m_cat.m_CoefList[3].nSerial, 18); // uvf_ex.txt continues the positions
    EXPECT_FLOAT_EQ(m_cat.m_CoefList[0].fLinLow, -1.0f);
    EXPECT_FLOAT_EQ(m_cat.m_CoefList[0].fLinHigh, 6.0f);
    EXPECT_FLOAT_EQ(m_cat.m_CoefList[0].afA[1], 1.0f);
    // sensors.txt holds two records and sensors_ex.txt holds one.
    ASSERT_EQ(m_cat.m_SensorList.size(), 3u); // no phantom record after the final line break
    const CSensorStruct& t = m_cat.m_SensorList[0];
    EXPECT_EQ(t.nGroup, 1);
    EXPECT_EQ(t.nId, 1);
    EXPECT_EQ(t.nCode, 3);
    EXPECT_EQ(t.strUnit, QString::fromUtf8("\u00b0C"));
    EXPECT_EQ(t.nDecimals, 1);
    EXPECT_FLOAT_EQ(t.fMin, -20.0f);
    EXPECT_FLOAT_EQ(t.fMax, 110.0f);
    EXPECT_EQ(t.strName, QString::fromUtf8("Temperature (-20 to 110\u00b0C)"));
    EXPECT_EQ(m_cat.m_SensorList[2].strName, "Light");
    ASSERT_EQ(m_cat.m_GroupList.size(), 2u); // no empty name after the final line feed
    EXPECT_EQ(m_cat.m_GroupList[1].strName, "Group2");
    EXPECT_EQ(m_cat.m_anUvfVersion[0], 54);
    EXPECT_EQ(m_cat.m_anSensorsVersion[0], 54);
    EXPECT_EQ(m_cat.m_anGroupsVersion[1], 1);
    // Row 1 takes id 513 from the first section and low limit 190 from the second. Row 2 is unused
    // and holds -1.
    EXPECT_EQ(m_cat.m_pIdVoltageTable[1].nPackedId, 513);
    EXPECT_EQ(m_cat.m_pIdVoltageTable[1].nLow, 190);
    EXPECT_EQ(m_cat.m_pIdVoltageTable[2].nPackedId, -1);
}

TEST_F(SensorCatalogueTest, MissingFilesGiveTheirMessagesAndTheRestLoads) {
    WriteGoodSet();
    QFile::remove(m_dir.File("uvf54/uvf_ex.txt"));
    QFile::remove(m_dir.File("uvf54/sensors_ex.txt"));
    QFile::remove(m_dir.File("groups.txt"));
    QFile::remove(m_dir.File("uvf54/AUTOIDLOAD.txt"));
    QFile::remove(m_dir.File("uvf54/AutoID.txt"));
    Load();
    // The missing AutoID leaves its version unread, so it mismatches the uvf version. uvf.txt and
    // sensors.txt still give 3 and 2 records.
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::CannotOpenAutoId, Msg::CannotOpenUvfEx,
                                             Msg::CannotOpenSensorsEx, Msg::AutoIdUvfVersionMismatch,
                                             Msg::CannotOpenGroups, Msg::NoAutoIdLoad}));
    EXPECT_EQ(m_cat.m_CoefList.size(), 3u);
    EXPECT_EQ(m_cat.m_SensorList.size(), 2u);
    EXPECT_TRUE(m_cat.m_GroupList.empty());
    // Without AUTOIDLOAD.txt every table row is empty, so any voltage maps to -1.
    EXPECT_EQ(m_cat.SensorIdFromVoltage(100), -1);
}

TEST_F(SensorCatalogueTest, AllFilesMissingStillLoadsAnEmptyCatalogue) {
    Load();
    // With neither the uvf nor the AutoID version read, no mismatch message appears.
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::CannotOpenAutoId, Msg::CannotOpenUvf, Msg::CannotOpenUvfEx,
                                             Msg::CannotOpenSensors, Msg::CannotOpenSensorsEx,
                                             Msg::CannotOpenGroups, Msg::NoAutoIdLoad}));
    EXPECT_TRUE(m_cat.m_CoefList.empty());
    EXPECT_TRUE(m_cat.m_SensorList.empty());
}

TEST_F(SensorCatalogueTest, VersionMismatchesAreReportedAndChangeNothing) {
    WriteGoodSet();
    // uvf_ex.txt with its own version line replaces that of uvf.txt.
    Write("uvf_ex.txt", "VR 55 0 0 0\n" + SsLine(4));
    Load();
    // sensors.txt and AutoID.txt still say 54, so both differ from 55, yet all four records load.
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::SensorsUvfVersionMismatch, Msg::AutoIdUvfVersionMismatch}));
    EXPECT_EQ(m_cat.m_anUvfVersion[0], 55);
    EXPECT_EQ(m_cat.m_CoefList.size(), 4u);
}

// One uvf.txt body with the list it must yield: each position's record number and type, and the
// number of messages.
struct CUvfCase {
    const char* pszName;
    QByteArray body;
    std::vector<int> anRecordNumbers; ///< nRecord of each list position
    std::vector<int> anTypes;         ///< calibration type of each position
    int nMessages;
};

TEST_F(SensorCatalogueTest, DamagedCalibrationRecordsKeepEveryLaterCodeInPlace) {
    // A missing or damaged record becomes a type-0 placeholder at its number, so record 3 still
    // serves code 3. A duplicate or an out-of-range number adds nothing. Text outside SS records
    // is skipped without a message.
    const CUvfCase cases[] = {
        {"in order", SsLine(1) + SsLine(2), {1, 2}, {1, 1}, 0},
        {"gap filled", SsLine(1) + SsLine(4), {1, 2, 3, 4}, {1, 0, 0, 1}, 1},
        {"duplicate ignored", SsLine(1) + SsLine(1) + SsLine(2), {1, 2}, {1, 1}, 1},
        {"truncated record", SsLine(1) + "SS 2 1 0 5 1\t0\t0\n" + SsLine(3), {1, 2, 3}, {1, 0, 1}, 1},
        {"non-numeric field",
         SsLine(1) + "SS 2 1 x 5 1 0 0 0 0 1 0 0 0 0 0 -1 6 0 1\n" + SsLine(3),
         {1, 2, 3},
         {1, 0, 1},
         1},
        {"truncated at end", SsLine(1) + "SS 2 1 0", {1, 2}, {1, 0}, 1},
        {"number out of range", SsLine(1) + "SS 99999 1 0 5 1\n" + SsLine(2), {1, 2}, {1, 1}, 1},
        {"words outside records skipped",
         "// calibration\n" + SsLine(1) + "note 7\n" + SsLine(2),
         {1, 2},
         {1, 1},
         0},
    };
    for (const CUvfCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_notifier.Clear();
        // A fresh catalogue and a cleared recorder for each case keep lists and messages from
        // adding up across cases.
        m_cat = CSensorCatalogue();
        Write("uvf.txt", UVF_VR + c.body);
        m_cat.ReadUvfFile(54, false);
        std::vector<int> anNumbers, anTypes;
        for (const CCoefStruct& rec : m_cat.m_CoefList) {
            anNumbers.push_back(rec.nRecord);
            anTypes.push_back(rec.nCalType);
        }
        EXPECT_EQ(anNumbers, c.anRecordNumbers);
        EXPECT_EQ(anTypes, c.anTypes);
        EXPECT_EQ(static_cast<int>(Texts().size()), c.nMessages);
    }
}

TEST_F(SensorCatalogueTest, FourDigitRecordNumbersAreReadWhole) {
    QByteArray body = UVF_VR;
    for (int n = 1; n <= 1000; ++n)
        body += SsLine(n, n == 1000 ? 42 : 5);
    Write("uvf.txt", body);
    m_cat.ReadUvfFile(54, false);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(m_cat.m_CoefList.size(), 1000u);
    EXPECT_EQ(m_cat.CalibrationForCode(1000)->nRecord, 1000);
    EXPECT_EQ(m_cat.CalibrationForCode(1000)->nSerial, 42);
    EXPECT_EQ(m_cat.CalibrationForCode(1000)->nZeroable, 1);
}

TEST_F(SensorCatalogueTest, MessagesNameTheFileAndTheRecord) {
    Write("uvf.txt", UVF_VR + SsLine(1) + SsLine(3));
    m_cat.ReadUvfFile(54, false);
    EXPECT_EQ(Texts(), (std::vector<QString>{"uvf.txt: 1 fault\nline 3: calibration records 2 to 2 are missing; "
                                             "their codes are shown as not in use"}));
}

TEST_F(SensorCatalogueTest, BadVersionLineIsReported) {
    Write("uvf.txt", "VR 54 x 0 0\n" + SsLine(1));
    m_cat.ReadUvfFile(54, false);
    EXPECT_EQ(Texts(), (std::vector<QString>{"uvf.txt: 1 fault\nline 1: the version line \"VR\" is not valid"}));
    // An invalid version line leaves the version at 0, but record 1 is still read.
    EXPECT_EQ(m_cat.m_anUvfVersion[0], 0);
    EXPECT_EQ(m_cat.m_CoefList.size(), 1u);
}

struct CSensorsCase {
    const char* pszName;
    QString strBody;
    std::vector<QString> astrNames;
    int nMessages;
};

TEST_F(SensorCatalogueTest, SensorRecordsAreBoundedAndBadLinesSkipped) {
    const QString strLong(300, QChar(u'N'));
    const QString strLongUnit = QStringLiteral("abcdefghijklmnop");
    // Names are cut to 59 characters and units to 9. A space-separated record keeps the rest of
    // its line as the name. Truncated, non-numeric or out-of-range records, such as group 70000,
    // are dropped with one message each. Blank lines pass silently.
    const CSensorsCase cases[] = {
        {"plain", "1\t1\t3\tV\t2\t0\t5\tA\r\n1\t2\t4\tV\t2\t0\t5\tB", {"A", "B"}, 0},
        {"blanks in name, LF endings", "1 1 3 V 2 0 5 Name with blanks\n", {"Name with blanks"}, 0},
        {"300-character name cut", "1\t1\t3\tV\t2\t0\t5\t" + strLong + "\r\n", {strLong.left(59)}, 0},
        {"no name", "1\t1\t3\tV\t2\t0\t5\r\n1\t2\t4\tV\t2\t0\t5\tB\r\n", {"", "B"}, 0},
        {"truncated record", "1\t1\t3\tV\r\n1\t2\t4\tV\t2\t0\t5\tB\r\n", {"B"}, 1},
        {"non-numeric", "1\tx\t3\tV\t2\t0\t5\tA\r\n1\t2\t4\tV\t2\t0\t5\tB\r\n", {"B"}, 1},
        {"out-of-range group", "70000\t1\t3\tV\t2\t0\t5\tA\r\n", {}, 1},
        {"blank lines", "\r\n\r\n1\t1\t3\tV\t2\t0\t5\tA\r\n\r\n", {"A"}, 0},
    };
    for (const CSensorsCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_notifier.Clear();
        m_cat = CSensorCatalogue();
        WriteSensors("sensors.txt", SENSORS_VR + c.strBody);
        m_cat.ReadSensorsFile(54, false);
        std::vector<QString> astrNames;
        for (const CSensorStruct& rec : m_cat.m_SensorList)
            astrNames.push_back(rec.strName);
        EXPECT_EQ(astrNames, c.astrNames);
        EXPECT_EQ(static_cast<int>(Texts().size()), c.nMessages);
        // Every case has a valid version line, so 54 is read each time.
        EXPECT_EQ(m_cat.m_anSensorsVersion[0], 54);
    }
    m_cat = CSensorCatalogue();
    WriteSensors("sensors.txt", SENSORS_VR + "1\t1\t3\t" + strLongUnit + "\t2\t0\t5\tA\r\n");
    m_cat.ReadSensorsFile(54, false);
    ASSERT_EQ(m_cat.m_SensorList.size(), 1u);
    EXPECT_EQ(m_cat.m_SensorList[0].strUnit, strLongUnit.left(9));
}

TEST_F(SensorCatalogueTest, SensorsFileWithoutByteOrderMarkIsRefused) {
    // Written without a byte order mark (the false argument), the file is refused and nothing is
    // read.
    m_dir.WriteUtf16("uvf54/sensors.txt", SENSORS_VR + "1\t1\t3\tV\t2\t0\t5\tA\r\n", false);
    m_cat.ReadSensorsFile(54, false);
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::NoByteOrderMark.arg("sensors.txt")}));
    EXPECT_TRUE(m_cat.m_SensorList.empty());
}

TEST_F(SensorCatalogueTest, SensorsFileWithoutVersionLineKeepsItsFirstRecord) {
    WriteSensors("sensors.txt", "1\t1\t3\tV\t2\t0\t5\tA\r\n");
    // Without a version line the first line is read as a record and the version stays 0.
    m_cat.ReadSensorsFile(54, false);
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(m_cat.m_SensorList.size(), 1u);
    EXPECT_EQ(m_cat.m_anSensorsVersion[0], 0);
}

TEST_F(SensorCatalogueTest, GroupNamesSplitAtTabsAndAreCut) {
    m_dir.Write("groups.txt",
                "VR 54 1 0 0\r\nFirst\tSecond\r\n\r\n" + QByteArray(100, 'g') + "\r\nCaf\xe9 \x80\r\n");
    m_cat.ReadGroupsFile();
    ASSERT_EQ(m_cat.m_GroupList.size(), 5u);
    EXPECT_EQ(m_cat.m_GroupList[0].strName, "First");
    EXPECT_EQ(m_cat.m_GroupList[1].strName, "Second");
    EXPECT_EQ(m_cat.m_GroupList[2].strName, ""); // an empty line keeps its place
    EXPECT_EQ(m_cat.m_GroupList[3].strName, QString(59, QChar(u'g')));
    EXPECT_EQ(m_cat.m_GroupList[4].strName, QString::fromUtf8("Caf\u00e9 \u20ac"));
    // GroupAt counts from 1: position 2 is "Second", and position 6 lies past the five names.
    EXPECT_EQ(m_cat.GroupAt(2)->strName, "Second");
    EXPECT_EQ(m_cat.GroupAt(6), nullptr);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(SensorCatalogueTest, GroupsWithoutVersionLineKeepTheFirstName) {
    // The last name has no line ending and is still read.
    m_dir.Write("groups.txt", "Group1 (A)\nGroup2");
    m_cat.ReadGroupsFile();
    ASSERT_EQ(m_cat.m_GroupList.size(), 2u);
    EXPECT_EQ(m_cat.m_GroupList[0].strName, "Group1 (A)");
}

TEST(Text8Bit, DecodesWindows1252) {
    // 0x81 has no Windows-1252 character, so it passes through as U+0081.
    EXPECT_EQ(DecodeWindows1252("A\x80\x99\xe9\xff\x81"),
              QString::fromUtf8("A\u20ac\u2122\u00e9\u00ff\u0081"));
}

TEST_F(SensorCatalogueTest, AutoIdTableIsBoundedAndReportsBadLines) {
    Write("AutoID.txt", "VR 54 1 0 0\n1 5 2\n30 199 3\n31 1 2\n1 200 2\n0 1 2\nbad line\n\n2 7 4\n");
    m_cat.LoadAutoIdFile(54);
    // One message for the file: its first three faults and how many more.
    EXPECT_EQ(Texts(),
              (std::vector<QString>{
                  "AutoID.txt: 4 faults\n"
                  "line 4: group 31, id 1 lies outside groups 1 to 30 and ids 0 to 199; the line is ignored\n"
                  "line 5: group 1, id 200 lies outside groups 1 to 30 and ids 0 to 199; the line is ignored\n"
                  "line 6: group 0, id 1 lies outside groups 1 to 30 and ids 0 to 199; the line is ignored\n"
                  "and 1 more"}));
    EXPECT_EQ(m_cat.m_anAutoIdVersion[0], 54);
    EXPECT_EQ(m_cat.GetAutoIdCount(1, 5), 2);
    EXPECT_EQ(m_cat.GetAutoIdCount(30, 199), 3);
    EXPECT_EQ(m_cat.GetAutoIdCount(2, 7), 4);
    EXPECT_EQ(m_cat.GetAutoIdCount(17, 0), 1); // id 0 of every group
    // An id with no entry and not 0 reads 0.
    EXPECT_EQ(m_cat.GetAutoIdCount(1, 6), 0);
    // Values from outside the table never index it.
    EXPECT_EQ(m_cat.GetAutoIdCount(0, 5), 0);
    EXPECT_EQ(m_cat.GetAutoIdCount(31, 5), 0);
    EXPECT_EQ(m_cat.GetAutoIdCount(1, -1), 0);
    EXPECT_EQ(m_cat.GetAutoIdCount(1, 200), 0);
    EXPECT_EQ(m_cat.GetAutoIdCount(1, 100000), 0);
}

TEST_F(SensorCatalogueTest, AutoIdWithoutVersionKeepsItsTable) {
    Write("AutoID.txt", "VR 54 1 0 0\n1 5 2\n");
    m_cat.LoadAutoIdFile(54);
    Write("AutoID.txt", "54 1 0 0\n1 5 3\n");
    // The second file lacks "VR" on its first line, so it is refused whole and the earlier count
    // of 2 stays.
    m_cat.LoadAutoIdFile(54);
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::AutoIdVrFormatError}));
    EXPECT_EQ(m_cat.GetAutoIdCount(1, 5), 2);
}

TEST_F(SensorCatalogueTest, IdVoltageTableHeaderAndRowsAreChecked) {
    struct CCase {
        const char* pszName;
        QByteArray data;
        int nRowsFilled;
        int nMessages;
    };
    // 105 entries in each section, more than the 100 rows the table fills.
    QByteArray many = "VR 54 \n//\n105\t\t//Total Index\n//\n";
    for (int i = 0; i < 105; ++i)
        many += QByteArray::number(257 + i) + "\t0\n";
    many += "//\n";
    for (int i = 0; i < 105; ++i)
        many += QByteArray::number(10 * i) + "\t" + QByteArray::number(10 * i + 5) + "\n";
    // The count must be followed by two tabs and "//Total Index"; with one tab the file fills
    // nothing. A short second section still leaves 2 rows filled, with one message. A non-numeric
    // row is not filled.
    const CCase cases[] = {
        {"good, CR LF",
         "VR 54 \r\n//\r\n2\t\t//Total Index\r\n//\r\n257\t1\r\n258\t2\r\n//\r\n0\t5\r\n10\t15\r\n", 2, 0},
        {"wrong tag", "VR 54 \n//\n2\t//Total\n//\n257\t1\n258\t2\n//\n0\t5\n10\t15\n", 0, 1},
        {"truncated second section", "VR 54 \n//\n2\t\t//Total Index\n//\n257\t1\n258\t2\n//\n0\t5\n", 2, 1},
        {"non-numeric row", "VR 54 \n//\n2\t\t//Total Index\n//\n257\t1\nx\t2\n//\n0\t5\n10\t15\n", 1, 1},
        {"more than 100 rows", many, 100, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_notifier.Clear();
        m_cat = CSensorCatalogue();
        Write("AUTOIDLOAD.txt", c.data);
        m_cat.ReadIdVoltageTable(54);
        int nFilled = 0;
        for (const CIdVoltageRange& row : m_cat.m_pIdVoltageTable)
            nFilled += row.nPackedId != -1;
        EXPECT_EQ(nFilled, c.nRowsFilled);
        EXPECT_EQ(static_cast<int>(Texts().size()), c.nMessages);
    }
    // The 100 rows taken from the long file are its first 100, with the limits of section 2.
    EXPECT_EQ(m_cat.m_pIdVoltageTable[99].nPackedId, 257 + 99);
    // Row 99 is the 100th entry: id 257 + 99 and low limit 10 × 99 = 990.
    EXPECT_EQ(m_cat.m_pIdVoltageTable[99].nLow, 990);
}

TEST_F(SensorCatalogueTest, UploadCopyHoldsBothSectionsInFileOrder) {
    Write("AUTOIDLOAD.txt",
          "VR 54 \n//\n2\t\t//Total Index\n//\n257\t100\n513\t200\n//\n90\t110\n190\t210\n");
    // Returns 1 when both sections are complete. m_pAutoIdLoad lists section 1's pairs, then
    // section 2's, in file order.
    EXPECT_EQ(m_cat.LoadAutoIdLoadTable(), 1);
    EXPECT_EQ(m_cat.m_nAutoIdLoadVersion, 54);
    EXPECT_EQ(m_cat.m_nAutoIdLoadCount, 2);
    EXPECT_EQ(m_cat.m_pAutoIdLoad, (std::vector<int>{257, 100, 513, 200, 90, 110, 190, 210}));
    Write("AUTOIDLOAD.txt", "VR 54 \n//\n2\t\t//Total Index\n//\n257\t100\n");
    // A file without its second section gives 0 and clears the copy instead of keeping the earlier
    // one.
    EXPECT_EQ(m_cat.LoadAutoIdLoadTable(), 0);
    EXPECT_EQ(m_cat.m_nAutoIdLoadCount, 0);
    EXPECT_TRUE(m_cat.m_pAutoIdLoad.empty());
    QFile::remove(m_dir.File("uvf54/AUTOIDLOAD.txt"));
    m_notifier.Clear();
    EXPECT_EQ(m_cat.LoadAutoIdLoadTable(), 0);
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::NoAutoIdLoad}));
}

TEST_F(SensorCatalogueTest, ReloadReplacesListsAndIdVoltageTable) {
    WriteGoodSet();
    Load();
    Write("AUTOIDLOAD.txt", "VR 54 \n//\n1\t\t//Total Index\n//\n770\t1\n//\n0\t50\n");
    // Reloading replaces the lists instead of appending to them: the sizes stay 4, 3 and 2.
    // Id-table rows past the single new entry return to -1.
    m_cat.ReloadSensorDefinitions(54);
    EXPECT_EQ(m_cat.m_CoefList.size(), 4u);
    EXPECT_EQ(m_cat.m_SensorList.size(), 3u);
    EXPECT_EQ(m_cat.m_GroupList.size(), 2u);
    EXPECT_EQ(m_cat.m_pIdVoltageTable[0].nPackedId, 770);
    EXPECT_EQ(m_cat.m_pIdVoltageTable[1].nPackedId, -1);
}

TEST_F(SensorCatalogueTest, SensorIdFromVoltageWalksTheTable) {
    Write("AUTOIDLOAD.txt",
          "VR 54 \n//\n4\t\t//Total Index\n//\n257\t0\n0\t0\n513\t0\n4097\t0\n//\n100\t200\n300\t400\n150\t"
          "450\n4200\t4300\n");
    // The walk goes in row order, and the first row whose limits hold the voltage decides. A
    // matching row with id 0, or an empty row, gives -1, so 350 never reaches the 150-to-450 row,
    // while 420 does and gives 513. 4250 gives 0 although it lies inside the fourth row's limits.
    m_cat.ReadIdVoltageTable(54);
    const struct {
        int nMilliVolts, nPacked;
    } cases[] = {
        {150, 257}, // first matching row wins
        {100, 257}, // limits are inclusive
        {200, 257}, //
        {350, -1},  // row with packed id 0
        {420, 513}, //
        {600, -1},  // walk reaches an empty row
        {4500, 0},  // 4001-4999: nothing attached, whatever the table holds
        {4250, 0},  //
        {4001, 0},  //
        {-5, -1},   //
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_cat.SensorIdFromVoltage(c.nMilliVolts), c.nPacked) << c.nMilliVolts;
}

TEST_F(SensorCatalogueTest, LookUpsByGroupIdAndCode) {
    WriteGoodSet();
    Load();
    EXPECT_EQ(m_cat.GetSensorName(1, 2), "Voltage");
    EXPECT_EQ(m_cat.GetSensorName(1, 9), "");
    EXPECT_EQ(m_cat.SensorCodeFromGroupId(1, 1), 3);
    // Group 2 id 1 is Light from sensors_ex.txt, with code 1. Group 3 has no sensor and gives 0.
    EXPECT_EQ(m_cat.SensorCodeFromGroupId(2, 1), 1);
    EXPECT_EQ(m_cat.SensorCodeFromGroupId(3, 1), 0);
    EXPECT_EQ(m_cat.SensorCodeFromGroupId(12, 1023), 1023); // wireless codes pass unchanged
    EXPECT_EQ(m_cat.SensorCodeFromGroupId(12, 1007), 0);
    EXPECT_EQ(m_cat.FindSensorIndex(1, 2), 1);
    // A pair that is not found gives the list size, 3.
    EXPECT_EQ(m_cat.FindSensorIndex(5, 5), 3);

    QString strName = "keep";
    int nGroup0 = -7, nId = -7, nPos = -7;
    // On failure the outputs keep their values. On success the group comes back counted from 0, so
    // group 1 reads 0.
    EXPECT_FALSE(m_cat.FindSensorByCode(99, strName, nGroup0, nId, nPos));
    EXPECT_EQ(strName, "keep");
    EXPECT_EQ(nPos, -7);
    ASSERT_TRUE(m_cat.FindSensorByCode(4, strName, nGroup0, nId, nPos));
    EXPECT_EQ(strName, "Voltage");
    EXPECT_EQ(nGroup0, 0);
    EXPECT_EQ(nId, 2);
    EXPECT_EQ(nPos, 1);

    ASSERT_NE(m_cat.CalibrationForCode(3), nullptr);
    // Code 3 is the third calibration record, serial 17. Codes 0 and 5 (beyond the four records)
    // have no calibration.
    EXPECT_EQ(m_cat.CalibrationForCode(3)->nSerial, 17);
    EXPECT_EQ(m_cat.CalibrationForCode(0), nullptr);
    EXPECT_EQ(m_cat.CalibrationForCode(5), nullptr);
}

} // namespace

TEST_F(SensorCatalogueTest, ADefinitionFileThatIsAPipeIsRefusedAndTheRestLoads) {
    WriteGoodSet();
    QFile::remove(m_dir.File("uvf54/uvf_ex.txt"));
    QFile::remove(m_dir.File("groups.txt"));
    // CFifoWatch puts a named pipe where each file would be. A plain open of a pipe for reading
    // would wait for a writer, so the catalogue must refuse it by its type; SomeoneWaited shows no
    // open waited.
    CFifoWatch uvfEx(m_dir.File("uvf54/uvf_ex.txt"));
    CFifoWatch groups(m_dir.File("groups.txt"));
    ASSERT_TRUE(uvfEx.Made() && groups.Made());
    Load();
    const QString strPipe = QStringLiteral("it is a named pipe (FIFO), not a file");
    EXPECT_EQ(Texts(), (std::vector<QString>{Msg::DefinitionNotAFile.arg("uvf_ex.txt", strPipe),
                                             Msg::DefinitionNotAFile.arg("groups.txt", strPipe)}));
    EXPECT_FALSE(uvfEx.SomeoneWaited());
    EXPECT_FALSE(groups.SomeoneWaited());
    // The pipe in place of uvf_ex.txt costs record 4, while the pipe in place of groups.txt
    // affects only the group list.
    EXPECT_EQ(m_cat.m_CoefList.size(), 3u);
    EXPECT_EQ(m_cat.m_SensorList.size(), 3u);
}
