#pragma once
// CComboListCtrl: the own-data table. A click on an editable cell opens an
// in-place edit that takes only numbers (a refused key beeps); Enter or a
// click elsewhere keeps the text, Escape puts the old text back. Ctrl- or
// Shift-click only selects; a click below the last row does nothing.
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <set>

/// The edit box over a cell: checks the whole text after every key and paste.
class CInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CInPlaceEdit(QWidget* pParent);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
};

class CComboListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* pEditor, const QModelIndex& index) const override;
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

signals:
    /// An in-place edit ended and its text went into the cell.
    void CellEdited(int nRow, int nColumn);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    std::set<int> m_setReadOnly;
};
