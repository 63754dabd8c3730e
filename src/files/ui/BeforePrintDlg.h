#pragma once
// CBeforePrintDlg: the page header of Print and Save For Printing ("Personal
// Information"): title, name, class, comments and the two options.
#include "files/PrintPage.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

class CBeforePrintDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBeforePrintDlg(QWidget* pParent = nullptr);

    /// Dialog data exchange: bSaveAndValidate false fills the controls from
    /// the fields, true takes the controls into the fields.
    void UpdateData(bool bSaveAndValidate);
    /// The fields from a header and back.
    void SetHeader(const CPrintHeader& header);
    CPrintHeader Header() const;

    QString m_strTitle;
    QString m_strName;
    QString m_strClass;
    QString m_strComments;
    BYTE m_bBlackAndWhite = 0;
    BYTE m_bShowGrid = 0;

    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pClass = nullptr;
    QPlainTextEdit* m_pComments = nullptr;
    QCheckBox* m_pBlackAndWhite = nullptr;
    QCheckBox* m_pShowGrid = nullptr;

    void accept() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    /// The field that last took the focus.
    QObject* m_pLastFocused = nullptr;
};

/// Shows the dialog modally with the header; on OK the header takes the
/// dialog's values and true is returned.
bool RunBeforePrintDlg(QWidget* pParent, CPrintHeader& header);
