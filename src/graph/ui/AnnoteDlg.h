#pragma once
// CAnnoteDlg ("Add/Edit Annotation"): the text of a new annotation, or the
// text of an existing one with "Delete Annotation" (enabled only when
// editing, m_bEdit).
#include <QDialog>

class QLineEdit;
class QPushButton;

class CAnnoteDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAnnoteDlg(QWidget* pParent = nullptr);

    QString m_strText;
    bool m_bEdit = false;
    bool m_bDelete = false;

    /// Shows the dialog modally; on OK strText gets the text and *pbDelete
    /// whether the user confirmed the deletion. False on Cancel.
    static bool Run(QWidget* pParent, QString& strText, bool bEdit, bool* pbDelete);

    QLineEdit* TextEdit() const { return m_pEdit; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* DeleteButton() const { return m_pDelete; }

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void OnOk();
    void OnDelete();

    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pDelete = nullptr;
};
