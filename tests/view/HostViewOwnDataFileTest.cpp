// An own-data table saved as a capture file and opened again: the table
// comes back with the same rows and is plotted.
#include "view/HostView.h"

#include "CaptureFileSupport.h"
#include "DialogEvents.h"
#include "GuiSupport.h"
#include "analysis/ui/ComboListCtrl.h"
#include "analysis/ui/InputMyOwnData.h"
#include "app/HostApp.h"
#include "app/MainFrame.h"
#include "files/CaptureFile.h"
#include "files/ui/BeforePrintDlg.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {
/// The staged install's sensor set, a fresh home and a folder for the files.
struct OwnDataFileTest : ::testing::Test {
    CScopedInstallDir m_install{StagedInstallDir()};
    CTempHome m_home;
    CTestDir m_dir;
};
} // namespace

TEST_F(OwnDataFileTest, ASavedTableOpensAsTheSameTable) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CSensorCatalogue catalogue;
    {
        CHostView v(nullptr, 1 << 16);
        LoadSensorSet(v, catalogue);
        v.m_strDataFolder = m_dir.Path();
        const QString strFile = m_dir.File("own.tka");
        v.m_fnAskSaveFileName = AnswerSaveAs(strFile);
        COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_TRUE(table.SetChannelColumn(0, "Height", "cm", 650));
        table.SetRows({{"", "", "", "", "12.5", "", "", ""},
                       {"", "", "", "", "20", "", "", ""},
                       {"", "", "", "", "31", "", "", ""}});
        const std::vector<COwnDataRow> rows = table.Rows();
        v.PlotOwnData(true);
        ASSERT_EQ(v.m_bLastSaveDone, 1)
            << (notifier.Texts().empty() ? "" : notifier.Texts().front().toStdString());

        // Another table, then the file again.
        table.ResetTable();
        v.m_bOwnDataPlotted = 0;
        v.m_bDataSaved = 1;
        v.m_fnAskOpenFileName = [&](const QString&) { return strFile; };
        OpenAsFromCommandLine(v, strFile);
        EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
        EXPECT_EQ(table.Captions().size(), 1u);
        EXPECT_EQ(table.Captions().front().strText, " CHx1: Height(cm)");
        ASSERT_EQ(table.RowCount(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(table.Rows()[r][4], rows[r][4]) << r;
        EXPECT_EQ(v.m_nSampleCount.load(), 4);
    }
}

// Own channels take the sensor set's records from group 11 id 2 on; a set
// without that record is reported and no other record is written.
TEST_F(OwnDataFileTest, OwnChannelsTakeTheRecordsFromGroupElevenIdTwo) {
    for (const bool bWithRecord : {true, false}) {
        SCOPED_TRACE(bWithRecord);
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        CSensorCatalogue catalogue;
        CHostView v(nullptr, 1 << 16);
        LoadSensorSet(v, catalogue);
        const int nFirst = catalogue.FindSensorIndex(11, 2);
        ASSERT_GE(nFirst, 100);
        if (!bWithRecord) catalogue.m_SensorList[static_cast<std::size_t>(nFirst)].nGroup = 4;
        const std::vector<CSensorStruct> before = catalogue.m_SensorList;
        notifier.Clear();
        COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_TRUE(table.SetChannelColumn(0, "Height", "cm", 650));
        ASSERT_TRUE(table.SetChannelColumn(1, "Mass", "g", 650));
        table.SetRows({{"", "", "", "", "12.5", "3", "", ""}, {"", "", "", "", "20", "4", "", ""}});
        v.PlotOwnData(false);
        if (bWithRecord) {
            EXPECT_EQ(v.m_aChannelUnit[0].nSensorCode, 650);
            EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, 651);
            EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
            EXPECT_EQ(v.m_anSensorIndex[0], nFirst);
            EXPECT_EQ(v.m_anSensorIndex[1], nFirst + 1);
            EXPECT_EQ(catalogue.m_SensorList[static_cast<std::size_t>(nFirst)].strName, "Height");
            EXPECT_EQ(catalogue.m_SensorList[static_cast<std::size_t>(nFirst + 1)].strName, "Mass");
        } else {
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error getting correct sensor index"});
            for (std::size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(catalogue.m_SensorList[i].strName, before[i].strName) << i;
        }
    }
}

// The file opened by the next run of the program (whose sensor set has
// never heard of the own channels' names) shows the same table.
TEST_F(OwnDataFileTest, ATableSavedInOneRunOpensTheSameInTheNext) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    const QString strFile = m_dir.File("own.tka");
    std::vector<COwnDataRow> rows;
    {
        CSensorCatalogue catalogue;
        CHostView v(nullptr, 1 << 16);
        LoadSensorSet(v, catalogue);
        v.m_strDataFolder = m_dir.Path();
        v.m_fnAskSaveFileName = AnswerSaveAs(strFile);
        COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_TRUE(table.SetChannelColumn(1, "Height", "cm", 650));
        table.SetRows({{"", "", "", "", "", "12.5", "", ""}, {"", "", "", "", "", "20", "", ""}});
        rows = table.Rows();
        v.PlotOwnData(true);
        ASSERT_EQ(v.m_bLastSaveDone, 1);
    }
    CSensorCatalogue catalogue;
    CHostView v(nullptr, 1 << 16);
    LoadSensorSet(v, catalogue);
    v.m_fnAskOpenFileName = [&](const QString&) { return strFile; };
    OpenAsFromCommandLine(v, strFile);
    const COwnDataTable& table = v.OwnDataDialog()->Table();
    EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
    ASSERT_EQ(table.Captions().size(), 1u);
    EXPECT_EQ(table.Captions().front().strText.toStdString(), " CHx1: Height(cm)");
    EXPECT_EQ(v.m_strSensorName[1].toStdString(), "Height(cm)");
    EXPECT_EQ(v.m_aChannelUnit[1].strUnit.toStdString(), "cm");
    ASSERT_EQ(table.RowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(table.Rows()[r][table.ChannelColumn(1)], rows[r][5]) << r;
}

namespace {
/// Opens the own-data dialog as the Tools entry does and runs fnUse on it
/// once it is on screen (modal); closes it if fnUse left it open.
void RunOwnDataDialog(CHostView& v, const std::function<void(CInputMyOwnData&)>& fnUse) {
    UseOwnDataDialog([&v] { v.RunOwnDataDialog(true); }, fnUse);
}

/// Types strText into a cell of the list as the user does: a click on the
/// cell opens its edit box, the keys go in, Enter ends the edit.
void TypeIntoCell(CComboListCtrl& list, int nRow, int nColumn, const QString& strText) {
    const QModelIndex index = list.model()->index(nRow, nColumn);
    list.scrollTo(index);
    const QPoint pt = list.visualRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, pt, list.viewport()->mapToGlobal(pt), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, list.viewport()->mapToGlobal(pt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
    auto* pEdit = list.findChild<CInPlaceEdit*>();
    ASSERT_NE(pEdit, nullptr) << nRow;
    for (QChar c : strText)
        DialogEvents::Key(pEdit, c.unicode(), QString(c));
    DialogEvents::Key(pEdit, Qt::Key_Return);
    QApplication::processEvents();
    // The closed edit box goes now, so the next cell finds its own.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The value columns of a text export's data rows.
std::vector<QString> ExportedValues(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const QString strText = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                               (bytes.size() - 2) / 2);
    std::vector<QString> values;
    bool bRows = false;
    for (const QString& strLine : strText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        if (bRows) values.push_back(strLine.section(QLatin1Char('\t'), 2, 2));
        if (strLine.startsWith(QStringLiteral("Date\t"))) bRows = true;
    }
    return values;
}
} // namespace

// The table as the user makes it: rows added with Start, values typed into
// the cells, OK; then saved, exported, and opened again. Every row comes
// back, up to the table's limit; one row more is refused where it would be
// added, with a message.
TEST_F(OwnDataFileTest, EveryRowUpToTheLimitIsSavedReopenedAndExported) {
    for (const int nRows : {1, OWN_DATA_MAX_ROWS}) {
        SCOPED_TRACE(nRows);
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        CSensorCatalogue catalogue;
        CHostView v(nullptr, 1 << 16, 1);
        LoadSensorSet(v, catalogue);
        v.resize(1000, 700);
        notifier.Clear();
        // Row r holds r / 4 - 3: negative, fractional and whole values.
        auto typed = [](int r) { return QString::number((r + 1) / 4.0 - 3.0); };
        RunOwnDataDialog(v, [&](CInputMyOwnData& dlg) {
            ASSERT_TRUE(dlg.SetChannelColumn(0, "Height", "cm", SENSOR_USER_CHANNEL));
            QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
            for (int r = 0; r < nRows; ++r)
                DialogEvents::Click(pStart);
            ASSERT_EQ(dlg.List()->rowCount(), nRows);
            EXPECT_TRUE(notifier.Texts().empty());
            if (nRows == OWN_DATA_MAX_ROWS) {
                // One past the limit: refused, and the user is told why.
                ASSERT_TRUE(pStart->isEnabled());
                DialogEvents::Click(pStart);
                EXPECT_EQ(dlg.List()->rowCount(), nRows);
                EXPECT_EQ(dlg.Table().RowCount(), nRows);
                ASSERT_EQ(notifier.Texts().size(), 1u);
                EXPECT_TRUE(notifier.Texts()[0].contains(QString::number(OWN_DATA_MAX_ROWS)))
                    << notifier.Texts()[0].toStdString();
                notifier.Clear();
            }
            for (int r = 0; r < nRows; ++r) {
                TypeIntoCell(*dlg.List(), r, 5, typed(r));
                ASSERT_EQ(dlg.List()->CellText(r, 5), typed(r)) << r;
                ASSERT_EQ(dlg.Table().Rows()[r][4], typed(r)) << r;
            }
            DialogEvents::Click(dlg.Button(CInputMyOwnData::BTN_OK));
        });
        ASSERT_TRUE(WaitFor([&] { return v.m_bOwnDataPlotted != 0; }));
        ASSERT_EQ(v.m_nSampleCount.load(), nRows + 1);

        const QString strFile = m_dir.File(QStringLiteral("own%1.tka").arg(nRows));
        const QString strText = m_dir.File(QStringLiteral("own%1.csv").arg(nRows));
        int nType = 0;
        v.m_fnAskSaveFileName = [&](const QString&, int& nChosenType) {
            nChosenType = nType;
            return nType == 0 ? strFile : strText;
        };
        v.OnFileSaveAs();
        ASSERT_EQ(v.m_bLastSaveDone, 1);
        nType = 1;
        v.OnFileSaveAs();
        const std::vector<QString> exported = ExportedValues(strText);
        ASSERT_EQ(static_cast<int>(exported.size()), nRows);
        for (int r = 0; r < nRows; ++r)
            ASSERT_NEAR(exported[r].toDouble(), typed(r).toDouble(), 1e-9) << r;

        // Opened again (from the command line): the same table, every row.
        v.m_bDataSaved = 1;
        OpenAsFromCommandLine(v, strFile);
        EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
        EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
        const COwnDataTable& table = v.OwnDataDialog()->Table();
        ASSERT_EQ(table.RowCount(), nRows);
        for (int r = 0; r < nRows; ++r)
            ASSERT_EQ(table.Rows()[r][table.ChannelColumn(0)], typed(r)) << r;
        EXPECT_EQ(v.m_nSampleCount.load(), nRows + 1);
    }
}

// Own data are read back from their own section, whatever their 16-bit
// samples hold: a value of -3 (or 70) saves without a warning and opens as
// it was typed.
TEST_F(OwnDataFileTest, OwnDataOutsideSixteenBitsSaveWithoutAWarning) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CSensorCatalogue catalogue;
    CHostView v(nullptr, 1 << 16);
    LoadSensorSet(v, catalogue);
    const QString strFile = m_dir.File("own.tka");
    v.m_fnAskSaveFileName = AnswerSaveAs(strFile);
    COwnDataTable& table = v.OwnDataDialog()->Table();
    ASSERT_TRUE(table.SetChannelColumn(0, "Height", "cm", 650));
    table.SetRows({{"", "", "", "", "-3", "", "", ""}, {"", "", "", "", "70", "", "", ""}});
    notifier.Clear();
    v.PlotOwnData(true);
    ASSERT_EQ(v.m_bLastSaveDone, 1);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();

    table.ResetTable();
    OpenAsFromCommandLine(v, strFile);
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Rows()[0][table.ChannelColumn(0)], "-3");
    EXPECT_EQ(table.Rows()[1][table.ChannelColumn(0)], "70");
}

namespace {
/// The rows the own-data dialog lists, opened as the user opens it (Tools,
/// "Input My Own Data Mode"): per row the texts of the columns it shows, in
/// column order. fnThen works the dialog afterwards (OK, Cancel...).
std::vector<QStringList> ListedRows(CHostView& v, const std::function<void(CInputMyOwnData&)>& fnThen = {}) {
    std::vector<QStringList> rows;
    RunOwnDataThroughTools(v, [&](CInputMyOwnData& dlg) {
        const CComboListCtrl& list = *dlg.List();
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < OWN_DATA_COLUMNS; ++c)
                if (dlg.Table().ColumnShown(c)) row << list.CellText(r, c + 1);
            rows.push_back(row);
        }
        if (fnThen) fnThen(dlg);
    });
    return rows;
}

std::string RowsText(const std::vector<QStringList>& rows) {
    std::string str;
    for (const QStringList& row : rows)
        str += row.join(QStringLiteral(" / ")).toStdString() + "; ";
    return str;
}

/// A table as it was typed: its columns (a sensor column's code and
/// decimals, or an own column, code 650) and its rows in those columns.
struct COwnTableCase {
    const char* szName;
    std::vector<std::tuple<QString, QString, int, int>> columns; // name, unit, code, decimals
    std::vector<QStringList> rows;
};

/// The case's table as the program saves it, plotted: channel i+1 shows
/// column i (own columns take the codes 650, 651, ... in turn); the store
/// holds a zero, then row k at entry k, x 1000, and the own-data section
/// holds entries 1 .. N (N = rows + 1, the entry past the last row 0).
CCaptureFileData OwnDataFile(const COwnTableCase& c) {
    static constexpr std::array<int, 5> COMBO_OF_FIRST = {-1, 0, 1, 4, 11};
    const int nChannels = static_cast<int>(c.columns.size());
    const int nRows = static_cast<int>(c.rows.size());
    CCaptureFileData d;
    d.nChannelCombo = COMBO_OF_FIRST[static_cast<std::size_t>(nChannels)];
    d.nRateCode = 1000;
    d.nDuration = 1;
    d.nSampleCount = nRows + 1;
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{1, 1, 1, 1}, {5, 5, 5, 5}};
    d.yScale = CCaptureFileData::CRanges{{-10, -10, -10, -10}, {10, 10, 10, 10}};
    std::array<QString, CHANNEL_COUNT> astrUnit;
    CCaptureFileData::COwnData o;
    o.bPlotted = 1;
    o.bShowMarkers = 1;
    int nOwn = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        o.adValues[ch].assign(static_cast<std::size_t>(nRows) + 1, 0.0);
        d.anSamples[ch].assign(static_cast<std::size_t>(nRows) + 1, 0);
        if (ch >= nChannels) continue;
        const auto& [strName, strUnit, nCode, nDecimals] = c.columns[static_cast<std::size_t>(ch)];
        const bool bOwn = nCode == SENSOR_USER_CHANNEL;
        d.abChannelOn[ch] = 1;
        d.anSensorCode[ch] = static_cast<WORD>(bOwn ? SENSOR_USER_CHANNEL + nOwn++ : nCode);
        astrUnit[ch] = strUnit;
        o.anDecimals[ch] = static_cast<short>(bOwn ? 4 : nDecimals);
        o.astrName[ch] = bOwn ? QStringLiteral("%1(%2)").arg(strName, strUnit) : strName;
        for (int r = 0; r < nRows; ++r) {
            const double dStored = c.rows[static_cast<std::size_t>(r)][ch].toDouble() * 1000.0;
            o.adValues[ch][static_cast<std::size_t>(r)] = dStored;
            d.anSamples[ch][static_cast<std::size_t>(r) + 1] =
                static_cast<std::uint16_t>(static_cast<int>(dStored));
        }
    }
    d.astrOwnUnit = astrUnit;
    d.ownData = std::move(o);
    return d;
}
} // namespace

// An own-data file named on the command line (no interface), saved with
// Save File or with the own-data dialog's Cancel, "Save Data": the dialog
// opened afterwards lists the rows as they were typed, OK plots them on
// the axes they had, and the file saved opens with the same rows.
TEST_F(OwnDataFileTest, ASaveLeavesTheTableAsTyped) {
    const std::vector<COwnTableCase> cases = {
        {"two sensor columns and an own column",
         {{QString::fromUtf8("Voltage (±10V)"), "V", 61, 2},
          {QString::fromUtf8("Voltage (±10V)"), "V", 61, 2},
          {"Force", "N", SENSOR_USER_CHANNEL, 0}},
         {{"4.65", "-5.12", "1.5"}, {"4.65", "-5.12", "2.5"}, {"4.65", "-5.12", "4"}}},
        {"a sensor column in 0.001 V steps",
         {{QString::fromUtf8("Voltage (±10V)"), "V", 61, 3}},
         {{"0.001"}, {"0.002"}, {"0.003"}, {"1.234"}, {"-0.007"}}},
        {"an own column in 0.001 V steps",
         {{"Cell", "V", SENSOR_USER_CHANNEL, 0}},
         {{"0.001"}, {"0.002"}, {"0.003"}, {"1.234"}, {"-0.007"}}},
    };
    enum ESave { SAVE_FILE, CANCEL_SAVE_DATA };
    for (const COwnTableCase& c : cases) {
        for (const ESave eSave : {SAVE_FILE, CANCEL_SAVE_DATA}) {
            SCOPED_TRACE(std::string(c.szName) +
                         (eSave == SAVE_FILE ? ", Save File" : ", Cancel, Save Data"));
            CRecordingNotifier notifier;
            CScopedNotifier scoped(&notifier);
            const QString strFile = m_dir.Write("two.tka", CaptureFileBytes(OwnDataFile(c)));
            const QString strResave = m_dir.File("resave.tka");
            QFile::remove(strResave);

            // noverascope two.tka, no interface.
            CHostApp app;
            app.m_nStoreCapacity = 1 << 17;
            ASSERT_TRUE(app.InitInstance({strFile}));
            CHostView& v = *app.ActiveView();
            ASSERT_EQ(v.m_bDisconnected, 1);
            app.MainFrame()->setGeometry(0, 0, 1366, 728);
            app.MainFrame()->grab();
            ASSERT_EQ(v.m_bOwnDataPlotted.load(), 1);
            ASSERT_EQ(RowsText(ListedRows(v)), RowsText(c.rows));
            const auto adYMin = v.m_adYMin, adYMax = v.m_adYMax;

            CFileDialogAnswerer files;
            files.QueueAnswer(strResave);
            if (eSave == SAVE_FILE) {
                // Save File asks for the page's header after the file's name: OK.
                int nHeaderShown = 0;
                QTimer header;
                QObject::connect(&header, &QTimer::timeout, [&] {
                    auto* p = qobject_cast<CBeforePrintDlg*>(QApplication::activeModalWidget());
                    if (!p || !p->isVisible()) return;
                    ++nHeaderShown;
                    p->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                });
                header.start(5);
                ASSERT_TRUE(v.OnCommand(ID_SAVE_FILE));
                EXPECT_EQ(nHeaderShown, 1);
            } else {
                ListedRows(v, [&](CInputMyOwnData& dlg) {
                    notifier.QueueAnswer(ENotifyAnswer::Yes); // "Confirm Clear"
                    notifier.QueueAnswer(ENotifyAnswer::Yes); // "Save Data"
                    DialogEvents::Click(dlg.Button(CInputMyOwnData::BTN_CANCEL));
                    EXPECT_EQ(dlg.List()->rowCount(), 0);
                });
            }
            ASSERT_EQ(files.Shown(), 1);
            ASSERT_EQ(v.m_bLastSaveDone, 1);
            ASSERT_TRUE(QFile::exists(strResave));
            app.MainFrame()->grab();

            // The dialog lists the rows as typed; OK plots them as before.
            const std::vector<QStringList> after = ListedRows(
                v, [](CInputMyOwnData& dlg) { DialogEvents::Click(dlg.Button(CInputMyOwnData::BTN_OK)); });
            EXPECT_EQ(RowsText(after), RowsText(c.rows));
            ASSERT_TRUE(WaitFor(
                [&] { return v.m_bOwnDataPlotted != 0 && v.m_nSampleCount == int(c.rows.size()) + 1; }));
            app.MainFrame()->grab();
            for (std::size_t ch = 0; ch < c.columns.size(); ++ch) {
                SCOPED_TRACE(ch + 1);
                EXPECT_DOUBLE_EQ(v.m_adYMin[ch], adYMin[ch]);
                EXPECT_DOUBLE_EQ(v.m_adYMax[ch], adYMax[ch]);
                for (std::size_t r = 0; r < c.rows.size(); ++r)
                    EXPECT_NEAR(v.m_aSampleStore.Sample(static_cast<int>(ch), static_cast<int>(r) + 1),
                                c.rows[r][static_cast<int>(ch)].toDouble() * 1000.0, 1e-6)
                        << "row " << r + 1;
            }

            // The file saved opens with the same rows.
            v.m_bDataSaved = 1;
            files.QueueAnswer(strResave);
            ASSERT_TRUE(v.OnCommand(ID_FILE_OPEN));
            ASSERT_EQ(files.Shown(), 2);
            ASSERT_EQ(v.m_bLastOpenFailed, 0);
            app.MainFrame()->grab();
            const std::vector<QStringList> reopened = ListedRows(v);
            EXPECT_EQ(RowsText(reopened), RowsText(c.rows));
            // Only the start-up's warning and, on Cancel's road, its two questions.
            std::vector<QString> astrSaid;
            for (const QString& str : notifier.Texts())
                if (!str.startsWith("vKorin TKA is not connected!")) astrSaid.push_back(str);
            const std::vector<QString> astrAsked = eSave == SAVE_FILE
                                                       ? std::vector<QString>{}
                                                       : std::vector<QString>{"Confirm Clear", "Save Data"};
            EXPECT_EQ(astrSaid, astrAsked);
        }
    }
}
