#pragma once
// CInputMyOwnData ("Input My Own Data"): a small table built by hand, with
// readings of the channels' sensors (Start) and values typed into own
// columns; OK plots it in place of a capture. It reaches the view only
// through IOwnDataHost, by direct calls.
#include "analysis/OwnDataTable.h"

#include <QDialog>

#include <array>

class CComboListCtrl;
class CDlgCreateOwnChannel;
class QLabel;
class QPushButton;

class IOwnDataHost {
public:
    virtual ~IOwnDataHost() = default;
    /// One reading per channel; the host answers with AddReadingRow or ReadingEnded.
    virtual void TakeOwnDataReading() = 0;
    /// The sensor selection; the host then sets the channels' columns.
    virtual void SelectOwnDataSensors() = 0;
    /// OK may replace what the view shows (asks about unsaved data).
    virtual bool MayReplaceShownData() = 0;
    /// Cancel's "Save Data": plot the table and run Save As; true when saved.
    virtual bool PlotAndSaveOwnData() = 0;
};

class CInputMyOwnData : public QDialog {
    Q_OBJECT
public:
    enum EButton {
        BTN_START,
        BTN_SENSOR,
        BTN_LEFT,
        BTN_RIGHT,
        BTN_UP,
        BTN_DOWN,
        BTN_OK,
        BTN_CANCEL,
        BTN_CH,
        BTN_COUNT
    };

    explicit CInputMyOwnData(IOwnDataHost* pHost, QWidget* pParent = nullptr);
    ~CInputMyOwnData() override;

    COwnDataTable& Table() { return m_table; }
    const COwnDataTable& Table() const { return m_table; }
    void SetPosition(int x, int y) { m_nX = x, m_nY = y; }

    // The host's answers.
    void AddReadingRow(double r1, double r2, double r3, double r4);
    /// A reading ended without a row: Start is enabled again.
    void ReadingEnded();
    bool SetChannelColumn(int ch, const QString& strName, const QString& strUnit, int nCode,
                          int nDecimals = 0);
    bool ReadingPending() const { return m_bReadingPending; }

    QPushButton* Button(EButton e) const { return m_apButton[e]; }
    CComboListCtrl* List() const { return m_pList; }
    QLabel* Caption(int i) const { return m_apCaption[i]; }
    CDlgCreateOwnChannel* OwnChannelDialog() const { return m_pOwnChannels; }

    /// Captions and list columns from the table.
    void RefreshColumnHeaders();
    /// The list's rows from the table (numbered from 1).
    void FillListFromTable();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void OnStart();
    void OnSensor();
    void OnOwnChannels();
    void OnOk();
    void OnCancel();
    void OnCellEdited(int nRow, int nColumn);
    void OnCellRefused(int nRow, const QString& strText, const QString& strKept);
    void AppendListRow(const COwnDataRow& row);

    IOwnDataHost* m_pHost;
    COwnDataTable m_table;
    CComboListCtrl* m_pList = nullptr;
    std::array<QLabel*, 4> m_apCaption{};
    std::array<QPushButton*, BTN_COUNT> m_apButton{};
    CDlgCreateOwnChannel* m_pOwnChannels = nullptr;
    bool m_bReadingPending = false;
    int m_nX = 0, m_nY = 0;
};
