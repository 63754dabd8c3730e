// A capture file that is refused names its real fault. Damaged files are
// made from a file the program's own writer saved, spoilt at one field each,
// and opened from the command line as main gets it, or with Open and its
// dialog over a capture that must stay on screen; the system's refusals
// (no read permission, a loop of links, a path over the system's limit, an
// empty file) and saves over a folder or into a missing folder go the user's
// road too.
#include "app/HostApp.h"

#include "CaptureFileSupport.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <memory>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int SAMPLES = 500;
constexpr int STORE = 4096;

/// While it lives, the calling thread reads and writes files as an ordinary
/// user does: a superuser's power to go past a file's permissions
/// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) is set aside, and given back at the end.
class CNoReadOverride {
public:
    CNoReadOverride() {
        if (::geteuid() != 0) {
            m_bActive = true;
            return;
        }
        if (::syscall(SYS_capget, &m_header, m_old) != 0) return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_old, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bActive = m_bLowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~CNoReadOverride() {
        if (m_bLowered) ::syscall(SYS_capset, &m_header, m_old);
    }
    CNoReadOverride(const CNoReadOverride&) = delete;
    CNoReadOverride& operator=(const CNoReadOverride&) = delete;
    bool Active() const { return m_bActive; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_old[2]{};
    bool m_bActive = false;
    bool m_bLowered = false;
};

struct CCaptureFileRefusal : ::testing::Test {
    /// A capture with most of the sections a file can carry, 500 samples per channel.
    static CCaptureFileData RichCapture() {
        std::vector<std::uint16_t> an(SAMPLES);
        for (int i = 0; i < SAMPLES; ++i)
            an[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(1000 + (i * 7) % 2000);
        CCaptureFileData d = OneChannelCapture(0, 3, 100, 10, an);
        d.astrPrintInfo = std::array<QString, 4>{"9B", "Lan", "the cooling of tea", "Cooling"};
        d.zoom = CCaptureFileData::CZoom{};
        d.zoom->nLevel = 1;
        d.zoom->adMax.fill(10000.0);
        d.nCurChannel = 0;
        d.downscale = CCaptureFileData::CDownscale{};
        for (auto& v : d.downscale->adDisplay)
            v = {1.0, 2.0, 3.0};
        d.resultLabel = CFileLabel{1, "Slope 0.25"};
        d.photogate = CCaptureFileData::CPhotogate{};
        d.photogate->fWidth = 0.02f;
        d.photogate->aEvents = {{{1.5f, 100.0f}, {1.6f, 900.0f}}};
        return d;
    }
    /// The bytes the program's writer saves for data.
    QByteArray Saved(const CCaptureFileData& data, const QString& strName) {
        QString strError;
        const QString strPath = m_files.File(strName);
        EXPECT_TRUE(WriteCaptureFileData(strPath, data, nullptr, strError)) << strError.toStdString();
        return ReadFileBytes(strPath);
    }
    /// Opens the file from the command line; the messages that name it.
    std::vector<QString> Open(const QString& strPath, int* pnSamples = nullptr) {
        notifier.Clear();
        CHostApp app;
        app.m_nStoreCapacity = STORE;
        EXPECT_TRUE(app.InitInstance({strPath}));
        CHostView* pView = app.ActiveView();
        EXPECT_NE(pView, nullptr);
        if (!pView) return {};
        for (int i = 0; i < 60000 && pView->IsLoadingFile(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        if (pnSamples) *pnSamples = pView->m_nSampleCount;
        std::vector<QString> astr;
        for (const QString& str : notifier.Texts())
            if (str.contains(ReadablePath(strPath))) astr.push_back(str);
        return astr;
    }

    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Staged};
    CTestDir m_files;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};

// Little-endian values written over a field.
QByteArray I32Bytes(int n) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(static_cast<std::uint32_t>(n) >> (8 * i));
    return b;
}
QByteArray I16Bytes(int n) {
    return I32Bytes(n).left(2);
}

} // namespace

TEST_F(CCaptureFileRefusal, EachDamagedFieldIsNamed) {
    const QByteArray good = Saved(RichCapture(), "good.tka");
    // The header: magic, combination, one entry, rate, time, "data", the count.
    const qsizetype nCountAt = 6 + 4 + 4 + 4 + 4 + 4;
    ASSERT_EQ(good.mid(nCountAt - 4, 4), QByteArray("data"));
    const qsizetype nSectionsAt = nCountAt + 4 + 4 * 2 * SAMPLES;
    ASSERT_EQ(good.mid(nSectionsAt, 6), QByteArray("PRNINF"));
    auto at = [&](const char* pszTag) {
        const qsizetype n = good.indexOf(pszTag, nSectionsAt);
        EXPECT_GE(n, nSectionsAt) << pszTag;
        return n + static_cast<qsizetype>(std::strlen(pszTag));
    };
    auto spoilt = [&](qsizetype nAt, const QByteArray& value) {
        QByteArray b = good;
        b.replace(nAt, value.size(), value);
        return b;
    };
    // An own-data table holds at most 500 rows: a file of 600 samples whose
    // own data the writer saved cannot be one.
    CCaptureFileData ownData = OneChannelCapture(0, 3, 1000, 1, std::vector<std::uint16_t>(600, 2000));
    ownData.ownData = CCaptureFileData::COwnData{};
    ownData.ownData->bPlotted = 1;
    for (auto& v : ownData.ownData->adValues)
        v.assign(600, 1.5);
    const QByteArray tooMuchOwnData = Saved(ownData, "own.tka");

    auto damaged = [](const QString& strReason) { return FileMsg::Damaged.arg("%1", strReason); };
    const struct {
        const char* pszName;
        QByteArray bytes;
        QString strMessage; // %1 the file's path
    } kCases[] = {
        // The samples truly end elsewhere: the count is named.
        {"count 499 for 500 samples", spoilt(nCountAt, I32Bytes(499)),
         damaged(FileMsg::WrongSampleCount.arg(499).arg(500))},
        {"count 501 for 500 samples", spoilt(nCountAt, I32Bytes(501)),
         damaged(FileMsg::WrongSampleCount.arg(501).arg(500))},
        // The count is right; a section after the samples is not.
        {"zoom level 13", spoilt(at("ZOOM\n"), I32Bytes(13)), damaged("zoom level 13")},
        {"zoom level -2", spoilt(at("ZOOM\n"), I32Bytes(-2)), damaged("zoom level -2")},
        {"selected channel -1", spoilt(at("CHNSEL"), I32Bytes(-1)), damaged("selected channel -1")},
        {"30001 display values", spoilt(at("DWNSCA"), I32Bytes(30001)), damaged("30001 display values")},
        {"-1 display values", spoilt(at("DWNSCA"), I32Bytes(-1)), damaged("-1 display values")},
        {"title of -1 characters", spoilt(at("PRNINF"), I32Bytes(-1)), damaged("print text of -1 characters")},
        {"result label of 5000 characters", spoilt(at("ANALBL") + 1, I32Bytes(5000)),
         damaged("result label text of 5000 characters")},
        {"three photogates", spoilt(at("PGSPED") + 6, I16Bytes(3)), damaged("3 photogate channels")},
        {"101 photogate events", spoilt(at("PGSPED") + 8, I16Bytes(101)), damaged("101 photogate events")},
        {"-1 photogate events", spoilt(at("PGSPED") + 8, I16Bytes(-1)), damaged("-1 photogate events")},
        {"600 own-data rows", tooMuchOwnData, damaged("600 own-data rows")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = m_files.Write("damaged.tka", c.bytes);
        int nSamples = -1;
        const std::vector<QString> astr = Open(strPath, &nSamples);
        ASSERT_EQ(astr.size(), 1u) << notifier.Texts().size();
        EXPECT_EQ(astr[0].toStdString(), QString(c.strMessage).replace("%1", strPath).toStdString());
        EXPECT_EQ(nSamples, 0); // nothing of it was loaded
    }
    // The file as saved opens without a word.
    int nSamples = -1;
    EXPECT_TRUE(Open(m_files.Write("good.tka", good), &nSamples).empty());
    EXPECT_EQ(nSamples, SAMPLES);
}

TEST_F(CCaptureFileRefusal, ASpoiltSectionTagIsNamedAndSkipped) {
    // A tag this program does not know is skipped and the reading goes on
    // with the next bytes as a tag; the samples are all there, so the file
    // loads, and the warning names the tag. (The first section's tag is where
    // the sample count is checked: see ACountHoldsOnlyWhereTheSectionsBegin.)
    const QByteArray good = Saved(RichCapture(), "good.tka");
    const qsizetype nSectionsAt = 6 + 4 + 4 + 4 + 4 + 4 + 4 + 4 * 2 * SAMPLES;
    const struct {
        const char* pszTag;
        QByteArray spoilt;
        QString strShown;
    } kCases[] = {
        {"CHNSEL", "CHNSEX", "CHNSEX"},
        {"DWNSCA", QByteArray("DWNSC\xFF", 6), "DWNSC\\xFF"},
        {"PGSPED", "XXXXXX", "XXXXXX"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszTag);
        QByteArray b = good;
        const qsizetype n = b.indexOf(c.pszTag, nSectionsAt);
        ASSERT_GE(n, nSectionsAt);
        b.replace(n, 6, c.spoilt);
        const QString strPath = m_files.Write("damaged.tka", b);
        int nSamples = -1;
        const std::vector<QString> astr = Open(strPath, &nSamples);
        ASSERT_EQ(astr.size(), 1u) << notifier.Texts().size();
        EXPECT_EQ(astr[0].toStdString(), FileMsg::UnknownSection.arg(strPath, c.strShown).toStdString());
        EXPECT_EQ(nSamples, SAMPLES);
    }
}

TEST_F(CCaptureFileRefusal, WhatTheSystemRefusesIsNamed) {
    const QByteArray good = CaptureFileBytes(OneChannelCapture(0, 3, 10, 60, {2000, 2010, 2020}));
    // Two links that point at each other.
    const QString strLoop = m_files.File("loop.tka");
    ASSERT_TRUE(QFile::link(m_files.File("loop2.tka"), strLoop));
    ASSERT_TRUE(QFile::link(strLoop, m_files.File("loop2.tka")));
    // A path longer than the system takes, and a name longer than it takes.
    QString strLong = m_files.Path();
    while (SystemBytesOfPath(strLong).size() < PATH_MAX)
        strLong += '/' + QString(200, 'd');
    strLong += "/run1.tka";
    const QString strLongName = m_files.File(QString(NAME_MAX + 1, 'n') + ".tka");
    const struct {
        const char* pszName;
        QString strPath;
        QString strMessage;
    } kCases[] = {
        {"a loop of links", strLoop, FileMsg::CannotOpen.arg(strLoop, Msg::LinkLoop)},
        {"a path over the limit", strLong,
         FileMsg::CannotOpen.arg(strLong, Msg::PathTooLong.arg(SystemBytesOfPath(strLong).size()).arg(PATH_MAX))},
        {"a name over the limit", strLongName, FileMsg::CannotOpen.arg(strLongName, Msg::NameTooLong.arg(NAME_MAX))},
        {"an empty file", m_files.Write("empty.tka", QByteArray()), FileMsg::EmptyFile.arg(m_files.File("empty.tka"))},
        // A file that is not there keeps its message.
        {"no such file", m_files.File("none.tka"), FileMsg::TkaNotFound + "\n" + m_files.File("none.tka")},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        int nSamples = -1;
        const std::vector<QString> astr = Open(c.strPath, &nSamples);
        ASSERT_EQ(astr.size(), 1u) << notifier.Texts().size();
        EXPECT_EQ(astr[0].toStdString(), c.strMessage.toStdString());
        EXPECT_EQ(nSamples, 0);
    }
}

TEST_F(CCaptureFileRefusal, AFileWithoutReadPermissionSaysSo) {
    const QString strPath =
        m_files.Write("locked.tka", CaptureFileBytes(OneChannelCapture(0, 3, 10, 60, {2000, 2010, 2020})));
    ASSERT_TRUE(QFile::setPermissions(strPath, QFileDevice::Permissions{}));
    // The tests may run as the superuser, who reads any file: this thread
    // then sets that power aside while it opens the file.
    CNoReadOverride asUser;
    if (!asUser.Active())
        GTEST_SKIP() << "running as the superuser, whose power to read any file could not be set aside "
                        "(capset refused)";
    int nSamples = -1;
    const std::vector<QString> astr = Open(strPath, &nSamples);
    ASSERT_EQ(astr.size(), 1u) << notifier.Texts().size();
    EXPECT_EQ(astr[0].toStdString(),
              FileMsg::CannotOpen.arg(strPath, Msg::MayNotBeRead.arg(ErrnoText(EACCES))).toStdString());
    EXPECT_EQ(nSamples, 0);
}

TEST_F(CCaptureFileRefusal, SavingOverAFolderOrIntoAMissingFolderSaysWhich) {
    const QString strGood =
        m_files.Write("good.tka", CaptureFileBytes(OneChannelCapture(0, 3, 10, 60, {2000, 2010, 2020})));
    const QString strFolder = m_files.File("a folder.tka");
    ASSERT_TRUE(QDir().mkpath(strFolder));
    const QString strMissing = m_files.File("no such folder/run3.tka");
    const QString strLocked = m_files.File("locked/run4.tka");
    ASSERT_TRUE(QDir().mkpath(m_files.File("locked")));
    ASSERT_TRUE(QFile::setPermissions(m_files.File("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const struct {
        const char* pszName;
        QString strAnswer; // what the save dialog gives
        QString strMessage;
        bool bAsUser; // the superuser's power to write anywhere set aside
    } kCases[] = {
        {"over a folder", strFolder, FileMsg::SaveOverFolder.arg(strFolder), false},
        {"into a folder that does not exist", strMissing,
         FileMsg::SaveFolderMissing.arg(strMissing, m_files.File("no such folder")), false},
        // A folder the user may not write into keeps the message it always had.
        {"into a folder without write permission", strLocked, "Cannot save run4.tka.\nFile may be read only!", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::unique_ptr<CNoReadOverride> pAsUser;
        if (c.bAsUser) {
            pAsUser = std::make_unique<CNoReadOverride>();
            if (!pAsUser->Active()) {
                std::cout << "skipped: the superuser's power to write anywhere could not be set aside\n";
                continue;
            }
        }
        CHostApp app;
        app.m_nStoreCapacity = STORE;
        ASSERT_TRUE(app.InitInstance({strGood}));
        CHostView& v = *app.ActiveView();
        ASSERT_EQ(v.m_nSampleCount, 3);
        v.m_fnAskSaveFileName = [&](const QString&, int& nType) {
            nType = 0;
            return c.strAnswer;
        };
        notifier.Clear();
        // Whatever is asked is answered Yes, as a user who wants the file saved.
        notifier.SetDefaultAnswer(ENotifyAnswer::Yes);
        v.OnFileSaveAs();
        std::vector<std::string> astr;
        for (const QString& str : notifier.Texts())
            astr.push_back(str.toStdString());
        EXPECT_EQ(astr, std::vector<std::string>{c.strMessage.toStdString()});
        EXPECT_EQ(v.m_bLastSaveDone, 0);
        EXPECT_TRUE(QFileInfo(strFolder).isDir());
        EXPECT_FALSE(QFileInfo::exists(m_files.File("no such folder")));
    }
}

namespace {
/// The same capture in a file of layout 1 ("VKRBF3"): blocks only for the
/// active channels (the first nEntries slots here), the sections as written.
QByteArray InLayout1(const QByteArray& written, int nEntries, int nSamples) {
    const qsizetype nBlocksAt = 6 + 4 + 4 * nEntries + 4 + 4 + 4 + 4;
    QByteArray b = written;
    b.replace(0, 6, "VKRBF3");
    b.remove(nBlocksAt + 2LL * nEntries * nSamples, 2LL * (4 - nEntries) * nSamples);
    return b;
}
} // namespace

TEST_F(CCaptureFileRefusal, ACountHoldsOnlyWhereTheSectionsBegin) {
    // What follows the samples, as the count ends them, must read as the
    // file's sections: a known tag, or an unknown one followed directly by a
    // known one. Otherwise the file is refused and the refusal names the
    // damage; it is never opened with its samples moved. Each file is opened
    // with Open over a capture that stays on screen when the file is refused.
    const QString strGood = m_files.Write(
        "on screen.tka", CaptureFileBytes(OneChannelCapture(1, 3, 10, 60, {2000, 2010, 2020})));

    // Two channels of edge distance (code 573); channel 2 ends in bytes that
    // spell "ABCDEFGHIJKL".
    CCaptureFileData two;
    two.nChannelCombo = 1;
    two.abChannelOn = {1, 1, 0, 0};
    two.anSensorCode = {573, 573, 0, 0};
    two.nRateCode = 100;
    two.nDuration = 5;
    two.nSampleCount = SAMPLES;
    two.anSamples[0].resize(SAMPLES);
    two.anSamples[1].resize(SAMPLES);
    for (int i = 0; i < SAMPLES; ++i) {
        two.anSamples[0][static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(1000 + i);
        two.anSamples[1][static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(20000 + i);
    }
    const char* pszLetters = "ABCDEFGHIJKL";
    for (int k = 0; k < 6; ++k)
        two.anSamples[1][static_cast<std::size_t>(SAMPLES - 6 + k)] = static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(pszLetters[2 * k]) | static_cast<std::uint8_t>(pszLetters[2 * k + 1]) << 8);
    const QByteArray twoLayout2 = Saved(two, "two.tka");
    const QByteArray twoLayout1 = InLayout1(twoLayout2, 2, SAMPLES);
    const qsizetype nTwoCountAt = 6 + 4 + 8 + 4 + 4 + 4;
    ASSERT_EQ(twoLayout1.mid(nTwoCountAt + 4 + 4 * SAMPLES - 12, 12), QByteArray(pszLetters));

    // One channel, the richer capture: its first section is PRNINF.
    const QByteArray one = Saved(RichCapture(), "one.tka");
    const QByteArray oneLayout1 = InLayout1(one, 1, SAMPLES);
    const qsizetype nOneCountAt = 6 + 4 + 4 + 4 + 4 + 4;
    auto firstSectionAt = [&](const QByteArray& b) { return b.indexOf("PRNINF", nOneCountAt); };
    ASSERT_EQ(firstSectionAt(one), nOneCountAt + 4 + 4 * 2 * SAMPLES);
    ASSERT_EQ(firstSectionAt(oneLayout1), nOneCountAt + 4 + 2 * SAMPLES);
    auto withCount = [](QByteArray b, qsizetype nAt, int n) { return b.replace(nAt, 4, I32Bytes(n)); };
    auto withFirst = [&](QByteArray b, const QByteArray& tag, bool bReplace) {
        return bReplace ? b.replace(firstSectionAt(b), 6, tag) : b.insert(firstSectionAt(b), tag);
    };

    auto damaged = [](const QString& strReason) { return FileMsg::Damaged.arg("%1", strReason); };
    const QString strCount497 = damaged(FileMsg::WrongSampleCount.arg(497).arg(500));
    auto spoilt = [&](const char* pszTag) { return damaged(FileMsg::DamagedFirstTag.arg(pszTag, "PRNINF")); };
    const struct {
        const char* pszName;
        QByteArray bytes;
        QString strMessage; // %1 the file's path
        bool bOpens;
    } kCases[] = {
        // The count lowered 500 -> 497: by it, the sections would begin with
        // the last bytes of channel 2, read as the tags "ABCDEF" and "GHIJKL".
        {"layout 1, count 497 for 500", withCount(twoLayout1, nTwoCountAt, 497), strCount497, false},
        {"layout 2, count 497 for 500", withCount(twoLayout2, nTwoCountAt, 497), strCount497, false},
        // A first section of an unknown tag with no body is skipped, as anywhere else.
        {"layout 1, unknown first tag", withFirst(oneLayout1, "Notes!", false),
         FileMsg::UnknownSection.arg("%1", "Notes!"), true},
        {"layout 2, unknown first tag", withFirst(one, "NOTES1", false), FileMsg::UnknownSection.arg("%1", "NOTES1"),
         true},
        // A first tag spoilt is named as such, not blamed on the count.
        {"prninf", withFirst(one, "prninf", true), spoilt("prninf"), false},
        {"PRN-N-", withFirst(one, "PRN-N-", true), spoilt("PRN-N-"), false},
        {"PR??NF", withFirst(one, "PR??NF", true), spoilt("PR??NF"), false},
        {"PRNINX", withFirst(one, "PRNINX", true), spoilt("PRNINX"), false},
        {"layout 1, prninf", withFirst(oneLayout1, "prninf", true), spoilt("prninf"), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const QString strPath = m_files.Write("damaged.tka", c.bytes);
        notifier.Clear();
        CFileDialogAnswerer dialogs;
        CHostApp app;
        app.m_nStoreCapacity = STORE;
        ASSERT_TRUE(app.InitInstance({strGood}));
        CHostView& v = *app.ActiveView();
        ASSERT_EQ(v.m_nSampleCount, 3);
        dialogs.QueueAnswer(strPath);
        v.OnCommand(ID_FILE_OPEN);
        for (int i = 0; i < 60000 && v.IsLoadingFile(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        EXPECT_EQ(dialogs.Shown(), 1);
        std::vector<std::string> astr; // the messages that name the file
        for (const QString& str : notifier.Texts())
            if (str.contains(strPath)) astr.push_back(str.toStdString());
        EXPECT_EQ(astr, std::vector<std::string>{QString(c.strMessage).replace("%1", strPath).toStdString()});
        if (!c.bOpens) {
            // The capture on screen stays, with its path.
            EXPECT_EQ(v.m_nSampleCount, 3);
            EXPECT_EQ(v.CaptureOrderSample(1, 2), 2020);
            EXPECT_EQ(v.m_strCurrentFile, strGood);
            continue;
        }
        // Opened with every sample where the file has it.
        EXPECT_EQ(v.m_nSampleCount, SAMPLES);
        if (v.m_nSampleCount != SAMPLES) continue;
        const CCaptureFileData rich = RichCapture();
        for (int i : {0, 1, 2, SAMPLES - 3, SAMPLES - 2, SAMPLES - 1})
            EXPECT_EQ(v.CaptureOrderSample(0, i), rich.anSamples[0][static_cast<std::size_t>(i)]) << i;
    }
}
