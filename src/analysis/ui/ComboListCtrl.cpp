#include "analysis/ui/ComboListCtrl.h"

#include "analysis/OwnDataCells.h"
#include "platform/Notifier.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

namespace {
/// Pasted or typed, the whole text must stay a number in the making.
class CCellValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& strText, int&) const override {
        switch (CheckCellText(strText)) {
        case ECellText::Number:
            return Acceptable;
        case ECellText::Incomplete:
            return Intermediate;
        case ECellText::Refused:
            break;
        }
        return Invalid;
    }
};
} // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* pParent) : QLineEdit(pParent) {
    setObjectName(QStringLiteral("CInPlaceEdit"));
    setValidator(new CCellValidator(this));
    setMaxLength(OWN_DATA_CELL_CHARS);
}

void CInPlaceEdit::SetCell(int nRow, int nColumn, const QString& strInitial) {
    m_bRefusalReported = false;
    m_nRow = nRow;
    m_nColumn = nColumn;
    m_strInitial = strInitial;
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* pEvent) {
    const QString strTyped = pEvent->text();
    const bool bPrintable = !strTyped.isEmpty() && strTyped[0].isPrint() &&
                            !(pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (bPrintable) {
        // The text the key would make: the selection (or the caret) replaced.
        QString strAfter = text();
        const int nStart = hasSelectedText() ? selectionStart() : cursorPosition();
        const int nLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
        strAfter.replace(nStart, nLength, strTyped);
        if (CheckCellText(strAfter) == ECellText::Refused) {
            Notifier().Beep();
            pEvent->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(pEvent);
}

QWidget* CComboListDelegate::createEditor(QWidget* pParent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const {
    auto* pEdit = new CInPlaceEdit(pParent);
    pEdit->setFrame(false);
    return pEdit;
}

void CComboListDelegate::setEditorData(QWidget* pEditor, const QModelIndex& index) const {
    auto* pEdit = static_cast<QLineEdit*>(pEditor);
    const QString strText = index.data(Qt::EditRole).toString();
    if (auto* pInPlace = qobject_cast<CInPlaceEdit*>(pEditor))
        pInPlace->SetCell(index.row(), index.column(), strText);
    pEdit->setText(strText);
    pEdit->selectAll();
}

void CComboListDelegate::setModelData(QWidget* pEditor, QAbstractItemModel* pModel,
                                      const QModelIndex& index) const {
    if (auto* pEdit = qobject_cast<CInPlaceEdit*>(pEditor); pEdit && pEdit->Refused()) {
        // A click on another cell commits the open edit directly.
        if (auto* pList = qobject_cast<CComboListCtrl*>(parent())) pList->ReportRefusal(pEdit);
        return;
    }
    QStyledItemDelegate::setModelData(pEditor, pModel, index);
}

bool CComboListDelegate::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        auto* pEdit = qobject_cast<CInPlaceEdit*>(pObject);
        if (pEdit && (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && pEdit->Refused()) {
            // Not a number yet: Enter ends the edit as a click elsewhere does
            // (the base would keep it open without a word).
            emit closeEditor(pEdit, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(pObject, pEvent);
}

CComboListCtrl::CComboListCtrl(QWidget* pParent) : QTableWidget(pParent) {
    setObjectName(QStringLiteral("CComboListCtrl"));
    setItemDelegate(new CComboListDelegate(this));
    // Edits open only from a plain click (below), never from a key or a double click.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    verticalHeader()->hide();
    connect(itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        const QModelIndex index = currentIndex();
        if (index.isValid()) emit CellEdited(index.row(), index.column());
    });
    // An edit that ends on Enter or the loss of the focus (not Escape) with a
    // text that is no number left the cell as it was: the list tells why.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget* pEditor, QAbstractItemDelegate::EndEditHint eHint) {
                auto* pEdit = qobject_cast<CInPlaceEdit*>(pEditor);
                if (pEdit && eHint != QAbstractItemDelegate::RevertModelCache && pEdit->Refused())
                    ReportRefusal(pEdit);
            });
}

void CComboListCtrl::ReportRefusal(CInPlaceEdit* pEdit) {
    if (pEdit->m_bRefusalReported || pEdit->text() == pEdit->InitialText()) return;
    pEdit->m_bRefusalReported = true;
    emit CellRefused(pEdit->Row(), pEdit->Column(), pEdit->text(), pEdit->InitialText());
}

CComboListCtrl::~CComboListCtrl() {
    // An edit still open is closed by the base's teardown; nothing is reported then.
    itemDelegate()->disconnect(this);
}

void CComboListCtrl::SetColumnReadOnly(int nColumn, bool bReadOnly) {
    if (bReadOnly)
        m_setReadOnly.insert(nColumn);
    else
        m_setReadOnly.erase(nColumn);
}

QString CComboListCtrl::CellText(int nRow, int nColumn) const {
    const QTableWidgetItem* p = item(nRow, nColumn);
    return p ? p->text() : QString();
}

void CComboListCtrl::SetCellText(int nRow, int nColumn, const QString& strText) {
    if (QTableWidgetItem* p = item(nRow, nColumn)) {
        p->setText(strText);
        return;
    }
    setItem(nRow, nColumn, new QTableWidgetItem(strText));
}

void CComboListCtrl::mousePressEvent(QMouseEvent* pEvent) {
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    // Below the last row (or beside the columns): nothing, not even a selection change.
    if (!index.isValid()) return;
    QTableWidget::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton) return;
    if (pEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    if (IsColumnReadOnly(index.column()) || columnWidth(index.column()) == 0) return;
    if (!item(index.row(), index.column())) setItem(index.row(), index.column(), new QTableWidgetItem);
    setCurrentIndex(index);
    edit(index);
}
