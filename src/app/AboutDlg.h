#pragma once
// The about box: the program's logo, the version, edition, table-version and
// date lines (the three numbered lines come from Version.txt in the install
// folder), a contact block and OK.
#include <QDialog>
#include <QString>

#include <array>

class QLabel;

/// The first three lines of a version file, each cut to 49 characters; lines
/// the file does not have are empty. The file is UTF-16 with a byte-order
/// mark (UTF-8 with or without a mark is read too). Returns false when the
/// file cannot be opened.
bool ReadVersionLines(const QString& strPath, std::array<QString, 3>& astrLines);

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    /// Line length the dialog keeps (its buffers hold 50 characters with the terminator).
    static constexpr int VERSION_LINE_CHARS = 49;
    enum { IDC_VERSION = 1341, IDC_TABLE_VERSION = 1342, IDC_DATE = 1343 };

    /// Reads Version.txt of the install folder; a missing file is reported
    /// ("Can not open Version.txt") and the dialog still opens.
    explicit CAboutDlg(QWidget* pParent = nullptr);

    /// The texts of the statics 1341, 1342 and 1343.
    QString LineText(int nControlId) const;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    std::array<QString, 3> m_astrLines;
    std::array<QLabel*, 3> m_apLineLabel{};
};
