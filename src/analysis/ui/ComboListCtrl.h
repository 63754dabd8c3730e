#pragma once
// CComboListCtrl: the own-data table. A click on an editable cell opens an
// in-place edit that takes only numbers (a refused key beeps); Enter or a
// click elsewhere keeps the text, Escape puts the old text back. Ctrl- or
// Shift-click only selects; a click below the last row does nothing. A text
// that is not a number yet ("-", ".") is not taken: Enter or a click
// elsewhere ends the edit, the cell keeps its old text and the list says so.
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <set>

/// The edit box over a cell: checks the whole text after every key and paste.
class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CInPlaceEdit(QWidget* pParent);

    /// The cell being edited and the text it held when the edit opened.
    void SetCell(int nRow, int nColumn, const QString& strInitial);
    int Row() const { return m_nRow; }
    int Column() const { return m_nColumn; }
    const QString& InitialText() const { return m_strInitial; }
    /// The text is not a number yet ("-", "."): the cell cannot take it.
    bool Refused() const { return !hasAcceptableInput(); }
    /// The refusal of this edit has been reported (once per edit).
    bool m_bRefusalReported = false;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    int m_nRow = -1, m_nColumn = -1;
    QString m_strInitial;
};

class CComboListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override;
    /// A refused text is not written: the cell keeps its text, and the list says so.
    void setModelData(QWidget* pEditor, QAbstractItemModel* pModel, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;
};

class CComboListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CComboListCtrl(QWidget* pParent = nullptr);
    ~CComboListCtrl() override;

    void SetColumnReadOnly(int nColumn, bool bReadOnly);
    bool IsColumnReadOnly(int nColumn) const { return m_setReadOnly.count(nColumn) != 0; }
    /// The text of a cell (empty when it has no item).
    QString CellText(int nRow, int nColumn) const;
    void SetCellText(int nRow, int nColumn, const QString& strText);
    /// An in-place edit is open.
    bool IsEditing() const { return state() == EditingState; }
    /// An edit ends on a refused text that differs from the cell's: says so
    /// once (CellRefused).
    void ReportRefusal(CInPlaceEdit* pEdit);

signals:
    /// An in-place edit ended and its text went into the cell.
    void CellEdited(int nRow, int nColumn);
    /// An in-place edit ended on a text that is not a number ("-", "."):
    /// the cell kept strKept.
    void CellRefused(int nRow, int nColumn, const QString& strText, const QString& strKept);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    std::set<int> m_setReadOnly;
};
