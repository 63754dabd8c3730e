// A damaged sensor-definition file in the install folder: the program starts
// as main starts it and says what is wrong with the file in one message (the
// file, its first three faults, how many more), not in a box per line.
#include "app/HostApp.h"

#include "GuiSupport.h"
#include "TestSupport.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Every damage case starts from a file of the staged install's uvf54 folder, so edits touch only
// the lines named and leave the rest of the file valid.
QByteArray StagedFile(const QString& strName) {
    return ReadFileBytes(StagedInstallDir() + "/uvf54/" + strName);
}

/// The staged sensors.txt with the id of the records on lines 2 to 6 made a word.
void DamageSensors(CTestInstall& install) {
    // sensors.txt is UTF-16 text behind a two-byte byte-order mark: the mark is skipped and the
    // rest is read as 16-bit units, an odd last byte being dropped by the division.
    const QByteArray data = StagedFile("sensors.txt");
    QString strText = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2),
                                         (data.size() - 2) / 2);
    QStringList astrLines = strText.split("\r\n");
    for (int i = 1; i <= 5; ++i) {
        // Each of these lines must hold at least two tab-separated fields, or the assignment below
        // indexes past the list.
        QStringList astrFields = astrLines[i].split('\t');
        astrFields[1] = "x";
        astrLines[i] = astrFields.join('\t');
    }
    // The damaged copy goes into the test install; the staged file the other cases read stays as
    // it was.
    QFile file(install.File("uvf54/sensors.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written back with the same FF FE mark and 16-bit units and joined with CRLF again, so the
    // five fields are the only bytes that differ.
    QByteArray out("\xFF\xFE", 2);
    const QString strOut = astrLines.join("\r\n");
    out.append(reinterpret_cast<const char*>(strOut.utf16()), strOut.size() * 2);
    file.write(out);
}

// One case: its name for the failure trace, the edit made to a fresh install before the start, and
// the expected message texts.
struct CDamageCase {
    const char* pszName;
    std::function<void(CTestInstall&)> fnDamage;
    std::vector<QString> astrExpected; ///< every message of the start, in order
};

/// Bytes of no text format, the same on every run.
QByteArray RandomBytes(int nCount) {
    // A fixed seed gives the same 64 KiB on every run; each byte is the low 8 bits of one 32-bit
    // draw.
    std::mt19937 random(39);
    QByteArray data(nCount, '\0');
    for (char& c : data)
        c = static_cast<char>(random() & 0xFF);
    return data;
}

// Shared by the three uvf_ex.txt cases, which must all end in this same single message whatever
// the file holds.
const QString UVF_EX_NO_RECORDS = QStringLiteral(
    "uvf_ex.txt: 1 fault\nthe file holds no calibration records; codes 700 and above are shown as not in use");
const QString GROUP_NOT_TEXT = QStringLiteral("the group name holds characters that are not text");

// Shared by the empty and the garbage uvf.txt cases: with no record read, the missing range is 1
// to 699, up to where uvf_ex.txt begins.
const QString UVF_EMPTY =
    QStringLiteral("uvf.txt: 1 fault\nat its end: calibration records 1 to 699 are missing (uvf_ex.txt begins "
                   "with record 700); their codes are shown as not in use");

} // namespace

TEST(DefinitionFilesStartup, ADamagedFileIsReportedInOneMessage) {
    QByteArray autoId = "VR 54 1 0 0\r\n";
    for (int i = 0; i < 205; ++i)
        autoId += "1 two 1\r\n";
    const QString strNoTriple = QStringLiteral("the line does not hold a group, an id and a count; it is ignored");
    const QString strBadSensor =
        QStringLiteral("the sensor record is incomplete or holds a field that is not a number; the line is ignored");
    const CDamageCase kCases[] = {
        {"AutoID.txt, every row damaged",
         [autoId](CTestInstall& install) { install.Write("uvf54/AutoID.txt", autoId); },
         {"AutoID.txt: 205 faults\nline 2: " + strNoTriple + "\nline 3: " + strNoTriple + "\nline 4: " +
              strNoTriple + "\nand 202 more",
          Msg::NotConnected}},
        {"sensors.txt, five records damaged",
         DamageSensors,
         {"sensors.txt: 5 faults\nline 2: " + strBadSensor + "\nline 3: " + strBadSensor + "\nline 4: " +
              strBadSensor + "\nand 2 more",
          Msg::NotConnected}},
        {"uvf_ex.txt, two records damaged",
         [](CTestInstall& install) {
             QByteArray data = StagedFile("uvf_ex.txt");
             data.replace("SS 700 0 0 0 0", "SS 700 0 x 0 0");
             data.replace("SS 701 0 0 0 0", "SS 701 0 0 0");
             install.Write("uvf54/uvf_ex.txt", data);
         },
         {"uvf_ex.txt: 2 faults\n"
          "line 1: calibration record 700 is incomplete or holds a field that is not a number; code 700 is "
          "shown as not in use\n"
          "line 2: calibration record 701 is incomplete or holds a field that is not a number; code 701 is "
          "shown as not in use",
          Msg::NotConnected}},
        // The records uvf.txt lacks are its own fault, not uvf_ex.txt's.
        {"uvf.txt empty",
         [](CTestInstall& install) { install.Write("uvf54/uvf.txt", {}); },
         {UVF_EMPTY, Msg::SensorsUvfVersionMismatch, Msg::AutoIdUvfVersionMismatch, Msg::NotConnected}},
        {"uvf.txt garbage",
         [](CTestInstall& install) {
             // The 26 bytes repeated 300 times make 7800 bytes in which no record can be read, so
             // the result must match the empty file.
             install.Write("uvf54/uvf.txt", QByteArray("\x01\x7f garbage ~~ 12 3.5 s\xe9 \n", 26).repeated(300));
         },
         {UVF_EMPTY, Msg::SensorsUvfVersionMismatch, Msg::AutoIdUvfVersionMismatch, Msg::NotConnected}},
        // uvf_ex.txt serves codes 700 to 1038 of the staged set: without its
        // records they convert to nothing, and that is said once.
        {"uvf_ex.txt empty",
         [](CTestInstall& install) { install.Write("uvf54/uvf_ex.txt", {}); },
         {UVF_EX_NO_RECORDS, Msg::NotConnected}},
        {"uvf_ex.txt random bytes",
         [](CTestInstall& install) { install.Write("uvf54/uvf_ex.txt", RandomBytes(64 * 1024)); },
         {UVF_EX_NO_RECORDS, Msg::NotConnected}},
        {"uvf_ex.txt, 100,000 lines that are no records",
         [](CTestInstall& install) {
             // The lines begin with lowercase "ss", not the "SS" of a record; 100,000 of them
             // still give one message, not one per line.
             install.Write("uvf54/uvf_ex.txt", QByteArray("ss 700 0 0 0 0\t0.5\tno record\r\n").repeated(100000));
         },
         {UVF_EX_NO_RECORDS, Msg::NotConnected}},
        {"groups.txt empty",
         [](CTestInstall& install) { install.Write("groups.txt", {}); },
         {"groups.txt: 1 fault\nthe file holds no group names", Msg::NotConnected}},
        // A picture saved under the name: its header's first lines.
        {"groups.txt binary",
         [](CTestInstall& install) {
             // The length is given because the literal holds NUL bytes, at the first of which the
             // array would otherwise end.
             install.Write("groups.txt", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20));
         },
         {"groups.txt: 3 faults\nline 2: " + GROUP_NOT_TEXT + "\nline 3: " + GROUP_NOT_TEXT +
              "\nthe file names 3 groups; the sensor records use groups up to 12",
          Msg::NotConnected}},
        {"groups.txt cut short",
         [](CTestInstall& install) {
             // A header and two group names, while the sensor records use groups up to 12.
             install.Write("groups.txt", "VR 54 1 0 0\r\nGroup1(Noverascope)\r\nGroup2(Weather)\r\n");
         },
         {"groups.txt: 1 fault\nthe file names 2 groups; the sensor records use groups up to 12",
          Msg::NotConnected}},
    };
    for (const CDamageCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // Each case gets a program of its own, started with that case's damage function.
        CStartedProgram program(1024, c.fnDamage);
        ASSERT_TRUE(program.m_bStarted);
        // The whole list is compared in order, so any extra message per line, or a missing
        // follow-on message, fails the case.
        EXPECT_EQ(program.notifier.Texts(), c.astrExpected);
    }
}
