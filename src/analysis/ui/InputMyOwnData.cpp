/*
 * Runs a modal dialog for building a small table by hand. The left side shows captions and an
 * editable list that mirrors m_table, and the right side shows a grid of drawn buttons. Start asks
 * the host for a reading, or adds a zero row itself, and the host answers through AddReadingRow or
 * ReadingEnded; m_bReadingPending and the Start button's enabled state track that round trip.
 * Typed cells go back into m_table through OnCellEdited, and any change of columns or channels is
 * followed by RefreshColumnHeaders and FillListFromTable, so the list is rebuilt from the table.
 * OK checks the table's values and lets the host refuse before accepting; Cancel clears the rows
 * after a confirmation and an optional save.
 */
#include "analysis/ui/InputMyOwnData.h"

#include "analysis/OwnDataCells.h"
#include "analysis/ui/ComboListCtrl.h"
#include "analysis/ui/DlgCreateOwnChannel.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Caption colours of the four columns shown (0x00BBGGRR: green, dark red, dark blue, teal).
constexpr const char* CAPTION_COLORS[4] = {"#00B400", "#B40000", "#0000B4", "#00B4B4"};
// The list has one numbering column in front of the table's columns, so throughout this file list
// column c shows table column c - 1.
constexpr int LIST_COLUMNS = 1 + OWN_DATA_COLUMNS;

/// The buttons' pictures, drawn here: a shape and a word.
QIcon ButtonIcon(CInputMyOwnData::EButton e) {
    // Each picture is drawn on a transparent 40 by 40 pixmap, the same size the buttons are given
    // for their icons.
    QPixmap pix(40, 40);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x20, 0x50, 0xC0);
    // Blue is the default fill. The four arrows get it through the path drawn after the switch,
    // and the probe through its own shapes; Start replaces it with red.
    p.setBrush(blue);
    p.setPen(Qt::NoPen);
    QPainterPath path;
    switch (e) {
    case CInputMyOwnData::BTN_START: // a round record button
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.drawEllipse(QRectF(6, 6, 28, 28));
        break;
    case CInputMyOwnData::BTN_SENSOR: // a probe
        p.drawRoundedRect(QRectF(16, 4, 8, 24), 3, 3);
        p.drawEllipse(QRectF(12, 24, 16, 12));
        break;
    case CInputMyOwnData::BTN_LEFT:
        path.moveTo(30, 6), path.lineTo(8, 20), path.lineTo(30, 34);
        break;
    case CInputMyOwnData::BTN_RIGHT:
        path.moveTo(10, 6), path.lineTo(32, 20), path.lineTo(10, 34);
        break;
    case CInputMyOwnData::BTN_UP:
        path.moveTo(6, 30), path.lineTo(20, 8), path.lineTo(34, 30);
        break;
    case CInputMyOwnData::BTN_DOWN:
        path.moveTo(6, 10), path.lineTo(20, 32), path.lineTo(34, 10);
        break;
    case CInputMyOwnData::BTN_OK: // a tick
        p.setPen(QPen(QColor(0x10, 0x90, 0x10), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(17, 31), QPointF(33, 9)}));
        break;
    case CInputMyOwnData::BTN_CANCEL: // a cross
        p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(10, 10, 30, 30), p.drawLine(30, 10, 10, 30);
        break;
    case CInputMyOwnData::BTN_CH: {
        p.setPen(blue);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(18);
        p.setFont(font);
        p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("CH"));
        break;
    }
    case CInputMyOwnData::BTN_COUNT:
        break;
    }
    // Only the arrow cases add to the path, so every other case skips this and keeps just what it
    // drew itself; BTN_COUNT draws nothing and gives a fully transparent icon.
    if (!path.isEmpty()) p.drawPath(path);
    return QIcon(pix);
}
} // namespace

CInputMyOwnData::CInputMyOwnData(IOwnDataHost* pHost, QWidget* pParent) : QDialog(pParent), m_pHost(pHost) {
    setObjectName(QStringLiteral("CInputMyOwnData"));
    setWindowTitle(QStringLiteral("Input My Own Data"));
    setModal(true);
    setStyleSheet(QStringLiteral("CInputMyOwnData { background: white; }"));
    resize(760, 560);

    auto* pLayout = new QHBoxLayout(this);
    auto* pLeft = new QVBoxLayout;
    auto* pCaptions = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_apCaption[i] = new QLabel(this);
        m_apCaption[i]->setStyleSheet(
            QStringLiteral("color: %1; background: transparent; font-weight: bold;").arg(CAPTION_COLORS[i]));
        pCaptions->addWidget(m_apCaption[i], 1);
    }
    pLeft->addLayout(pCaptions);
    m_pList = new CComboListCtrl(this);
    QFont listFont(QStringLiteral("Courier"));
    listFont.setStyleHint(QFont::TypeWriter);
    listFont.setPointSize(18);
    m_pList->setFont(listFont);
    m_pList->setStyleSheet(QStringLiteral("QTableWidget { background: white; color: #0000FF; }"));
    m_pList->setColumnCount(LIST_COLUMNS);
    // The header has nine labels: "No." and then four CH and four CHx names.
    QStringList headers{QStringLiteral("No.")};
    for (int i = 1; i <= 4; ++i)
        headers << QStringLiteral("CH%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        headers << QStringLiteral("CHx%1").arg(i);
    m_pList->setHorizontalHeaderLabels(headers);
    // Column 0 holds the row number written by AppendListRow and cannot be typed into.
    m_pList->SetColumnReadOnly(0, true);
    m_pList->horizontalHeader()->setStretchLastSection(false);
    pLeft->addWidget(m_pList, 1);
    pLayout->addLayout(pLeft, 1);

    auto* pButtons = new QGridLayout;
    // The three tables are indexed by the EButton value, so their entries must stay in the enum's
    // order, with BTN_COUNT entries each.
    static const char* const s_tips[BTN_COUNT] = {"Start: take one reading",
                                                  "Sensor: choose the sensors",
                                                  "Left",
                                                  "Right",
                                                  "Up",
                                                  "Down",
                                                  "OK: plot the table",
                                                  "Cancel: clear the table",
                                                  "CH: name own channels"};
    static const char* const s_names[BTN_COUNT] = {"start", "sensor", "Left",   "Right", "UP",
                                                   "DOWN",  "OK",     "Cancel", "CH"};
    // Placed as on the device's panel: start/sensor, the four arrows, CH, OK/Cancel.
    static const int s_place[BTN_COUNT][2] = {{0, 0}, {0, 2}, {2, 0}, {2, 2}, {1, 1},
                                              {3, 1}, {5, 0}, {5, 2}, {2, 1}};
    for (int e = 0; e < BTN_COUNT; ++e) {
        auto* pButton = new QPushButton(this);
        pButton->setObjectName(QString::fromLatin1(s_names[e]));
        pButton->setIcon(ButtonIcon(static_cast<EButton>(e)));
        pButton->setIconSize(QSize(40, 40));
        pButton->setFixedSize(56, 56);
        pButton->setToolTip(QString::fromLatin1(s_tips[e]));
        // No button becomes the dialog's default, so Enter is left to keyPressEvent instead of
        // clicking whichever button has focus.
        pButton->setAutoDefault(false);
        pButtons->addWidget(pButton, s_place[e][0], s_place[e][1]);
        m_apButton[e] = pButton;
    }
    // Row 4 of the grid holds no button; its minimum height leaves a gap between Down in row 3 and
    // OK and Cancel in row 5.
    pButtons->setRowMinimumHeight(4, 24);
    auto* pRight = new QVBoxLayout;
    pRight->addLayout(pButtons);
    pRight->addStretch();
    pLayout->addLayout(pRight);

    // The own-channel dialog is made once and reused; OnOwnChannels loads its slots before every
    // exec.
    m_pOwnChannels = new CDlgCreateOwnChannel(this);

    connect(m_apButton[BTN_START], &QPushButton::clicked, this, &CInputMyOwnData::OnStart);
    connect(m_apButton[BTN_SENSOR], &QPushButton::clicked, this, &CInputMyOwnData::OnSensor);
    connect(m_apButton[BTN_CH], &QPushButton::clicked, this, &CInputMyOwnData::OnOwnChannels);
    connect(m_apButton[BTN_OK], &QPushButton::clicked, this, &CInputMyOwnData::OnOk);
    connect(m_apButton[BTN_CANCEL], &QPushButton::clicked, this, &CInputMyOwnData::OnCancel);
    // Up and Down only scroll the list by a fixed step; they neither move the current cell nor
    // touch the table.
    connect(m_apButton[BTN_UP], &QPushButton::clicked, this,
            [this] { m_pList->verticalScrollBar()->setValue(m_pList->verticalScrollBar()->value() - 12); });
    connect(m_apButton[BTN_DOWN], &QPushButton::clicked, this,
            [this] { m_pList->verticalScrollBar()->setValue(m_pList->verticalScrollBar()->value() + 12); });
    connect(m_pList, &CComboListCtrl::CellEdited, this, &CInputMyOwnData::OnCellEdited);
    // Said once the edit has closed, not from inside its focus change.
    connect(
        m_pList, &CComboListCtrl::CellRefused, this,
        [this](int nRow, int, const QString& strText, const QString& strKept) {
            OnCellRefused(nRow, strText, strKept);
        },
        Qt::QueuedConnection);
    // Captions and widths are set from the table now, and again on every show and resize.
    RefreshColumnHeaders();
}

CInputMyOwnData::~CInputMyOwnData() = default;

void CInputMyOwnData::RefreshColumnHeaders() {
    // Only the first four captions have labels; when there are fewer captions, the remaining
    // labels are cleared.
    const std::vector<COwnDataCaption> captions = m_table.Captions();
    for (int i = 0; i < 4; ++i)
        m_apCaption[i]->setText(i < static_cast<int>(captions.size()) ? captions[i].strText : QString());
    const int nUsed = static_cast<int>(captions.size());
    // Widths follow the viewport, with a floor of 80 pixels. For example, a 600-pixel viewport
    // with three captions gives column 0 a width of 120 and each shown column (600 - 130) / 3 =
    // 156; with one caption the divisor is still 2, giving 235.
    const int nWidth = std::max(80, m_pList->viewport()->width());
    m_pList->setColumnWidth(0, nUsed > 0 ? 120 : nWidth / 3);
    for (int c = 0; c < OWN_DATA_COLUMNS; ++c) {
        const bool bShown = m_table.ColumnShown(c);
        m_pList->setColumnHidden(c + 1, !bShown);
        if (bShown) m_pList->setColumnWidth(c + 1, (nWidth - 130) / std::max(2, nUsed));
        // Readings are read-only, own values are typed.
        m_pList->SetColumnReadOnly(c + 1, !IsOwnChannelCode(m_table.Column(c).nKind));
    }
}

void CInputMyOwnData::AppendListRow(const COwnDataRow& row) {
    // Each new row's number is its list index plus 1, so the list rows must stay in table order
    // for OnCellEdited to map list row r to table row r.
    const int r = m_pList->rowCount();
    m_pList->insertRow(r);
    m_pList->SetCellText(r, 0, QString::number(r + 1));
    for (int c = 0; c < OWN_DATA_COLUMNS; ++c)
        m_pList->SetCellText(r, c + 1, row[c]);
}

void CInputMyOwnData::FillListFromTable() {
    // Clearing first makes this a full rebuild, so calling it twice never duplicates rows.
    m_pList->setRowCount(0);
    for (const COwnDataRow& row : m_table.Rows())
        AppendListRow(row);
}

void CInputMyOwnData::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    // The table may have changed while the dialog was hidden, since SetChannelColumn skips
    // refreshing then, so every show rebuilds captions and rows; Start stays disabled while a
    // reading is still awaited.
    RefreshColumnHeaders();
    FillListFromTable();
    m_apButton[BTN_START]->setEnabled(!m_bReadingPending);
}

void CInputMyOwnData::resizeEvent(QResizeEvent* pEvent) {
    QDialog::resizeEvent(pEvent);
    // Column widths depend on the viewport width, so they are recomputed at every resize.
    RefreshColumnHeaders();
}

void CInputMyOwnData::keyPressEvent(QKeyEvent* pEvent) {
    // Enter and Escape move on instead of closing the dialog.
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter || nKey == Qt::Key_Escape) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CInputMyOwnData::OnStart() {
    if (m_table.CountActiveColumns() == 0) {
        Notifier().ShowMessage(Msg::OwnDataNoChannel,
                               ENotifyIcon::Warning);
        return;
    }
    if (m_table.RowCount() >= OWN_DATA_MAX_ROWS) {
        // Every row typed here must fit the capture file that saves it.
        Notifier().ShowMessage(Msg::OwnDataTableFull
                                   .arg(OWN_DATA_MAX_ROWS),
                               ENotifyIcon::Warning);
        return;
    }
    // The pending flag is set before the host is asked because the host may answer at once through
    // AddReadingRow or ReadingEnded, which clear it. Setting it afterwards would leave Start
    // disabled with no reading under way.
    m_apButton[BTN_START]->setEnabled(false);
    m_bReadingPending = true;
    // When the table needs no reading, or there is no host, a row of zeros is added directly, and
    // that call also ends the pending state.
    if (m_table.NeedsReading() && m_pHost)
        m_pHost->TakeOwnDataReading();
    else
        AddReadingRow(0, 0, 0, 0);
}

void CInputMyOwnData::AddReadingRow(double r1, double r2, double r3, double r4) {
    // The list gets a row only when the table accepts it; either way ReadingEnded runs, so Start
    // comes back.
    if (m_table.AddReadingRow({r1, r2, r3, r4})) {
        AppendListRow(m_table.Rows().back());
        m_pList->scrollToBottom();
    }
    ReadingEnded();
}

void CInputMyOwnData::ReadingEnded() {
    m_bReadingPending = false;
    // At the row limit Start stays enabled and says why it adds no row.
    m_apButton[BTN_START]->setEnabled(true);
}

bool CInputMyOwnData::SetChannelColumn(int ch, const QString& strName, const QString& strUnit, int nCode,
                                       int nDecimals) {
    // A rejected column leaves the dialog untouched; a hidden dialog is refreshed by showEvent
    // instead.
    if (!m_table.SetChannelColumn(ch, strName, strUnit, nCode, nDecimals)) return false;
    if (isVisible()) {
        RefreshColumnHeaders();
        FillListFromTable();
    }
    return true;
}

void CInputMyOwnData::OnSensor() {
    // Ignored while a reading is awaited or when there is no host. Afterwards the list is rebuilt,
    // because the host's selection may have set columns.
    if (m_bReadingPending || !m_pHost) return;
    m_pHost->SelectOwnDataSensors();
    RefreshColumnHeaders();
    FillListFromTable();
}

void CInputMyOwnData::OnOwnChannels() {
    COwnChannelSlots ownSlots;
    // The sub-dialog is loaded from the table's own-channel slots every time, so whatever it kept
    // from a cancelled run is overwritten.
    m_table.FillOwnChannelSlots(ownSlots);
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        const COwnChannelSlot s = ownSlots.GetChannel(i);
        m_pOwnChannels->SetChannel(i, s.strName, s.strUnit, s.nKind);
    }
    // On any result other than Accepted, the table keeps its slots unchanged.
    if (m_pOwnChannels->exec() != QDialog::Accepted) return;
    COwnChannelSlots done;
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        const COwnChannelSlot s = m_pOwnChannels->GetChannel(i);
        done.SetChannel(i, s.strName, s.strUnit, s.nKind);
    }
    m_table.TakeOwnChannelSlots(done);
    RefreshColumnHeaders();
    FillListFromTable();
}

void CInputMyOwnData::OnCellEdited(int nRow, int nColumn) {
    // Column 0 is the number column and is ignored, as are list rows the table does not have; list
    // column c maps to table column c - 1.
    if (nRow < 0 || nRow >= m_table.RowCount() || nColumn < 1) return;
    // The table is updated by replacing all its rows with a copy in which only this one cell
    // differs.
    std::vector<COwnDataRow> rows = m_table.Rows();
    rows[static_cast<std::size_t>(nRow)][nColumn - 1] = m_pList->CellText(nRow, nColumn);
    m_table.SetRows(std::move(rows));
}

void CInputMyOwnData::OnOk() {
    COwnDataBadCell bad;
    // An empty table skips the value check and goes straight to the host.
    if (m_table.RowCount() > 0 && !m_table.GetChannelValues(&bad)) {
        Notifier().ShowMessage(
            Msg::OwnDataRowNotNumber
                .arg(bad.nRow)
                .arg(bad.strText),
            ENotifyIcon::Warning);
        // The cursor goes to list row bad.nRow - 1 and list column bad.nColumn + 1, so nRow counts
        // from 1 and nColumn is a table column counted from 0. For example, nRow 3 and nColumn 0
        // select list cell (2, 1), the first data column of the third row.
        m_pList->setCurrentCell(bad.nRow - 1, bad.nColumn + 1);
        return;
    }
    // A false answer from the host keeps the dialog open with the table intact.
    if (m_pHost && !m_pHost->MayReplaceShownData()) return;
    accept();
}

void CInputMyOwnData::OnCancel() {
    // Answering No to this first question keeps everything.
    if (Notifier().Ask(Msg::OwnDataConfirmClear, ENotifyButtons::YesNo, ENotifyIcon::Question,
                       Msg::OwnDataClearCaption) != ENotifyAnswer::Yes)
        return;
    // Answering No here clears the table without saving; answering Yes clears it only when the
    // host reports that it was saved.
    if (Notifier().Ask(Msg::OwnDataSave, ENotifyButtons::YesNo, ENotifyIcon::Question,
                       Msg::OwnDataNotSavedCaption) == ENotifyAnswer::Yes) {
        // The table goes only once it is saved.
        if (!m_pHost || !m_pHost->PlotAndSaveOwnData()) return;
    }
    m_table.ClearRows();
    // The table and the list are cleared together so they stay aligned row for row.
    m_pList->setRowCount(0);
}

// nRow arrives counted from 0, as the list counts rows, and is shown counted from 1.
void CInputMyOwnData::OnCellRefused(int nRow, const QString& strText, const QString& strKept) {
    // Said as OK says it of a cell that is not a number.
    Notifier().ShowMessage(Msg::OwnDataCellNotNumber
                               .arg(nRow + 1)
                               .arg(strText, strKept),
                           ENotifyIcon::Warning);
}
