/*
 * Reads the first three lines of Version.txt from the install folder and shows them in an about
 * box with fixed text and an OK button. ReadVersionLines decodes the file by its byte-order mark,
 * and the constructor stores the lines in m_astrLines. showEvent copies the lines onto the three
 * numbered labels each time the box appears, and LineText reads those labels back by their control
 * numbers.
 */
#include "app/AboutDlg.h"

#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

bool ReadVersionLines(const QString& strPath, std::array<QString, 3>& astrLines) {
    // Lines are cleared first, so on failure, or with a short file, the missing lines are empty.
    for (auto& s : astrLines)
        s.clear();
    QFile file;
    QString strWhy;
    if (!OpenRegularFile(file, strPath, strWhy)) return false;
    // Three short lines; a few kilobytes is all that can matter.
    const QByteArray data = file.read(64 * 1024);

    QString strText;
    // A leading FF FE selects little-endian UTF-16 and FE FF big-endian, and the two mark bytes
    // are dropped; anything else is read as UTF-8, with an optional three-byte mark removed.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        const auto eEncoding =
            data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        QStringDecoder decoder(eEncoding);
        strText = decoder(data.mid(2));
    } else {
        QStringDecoder decoder(QStringConverter::Utf8);
        strText = decoder(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
    }

    // Splitting on '\n' and then dropping a trailing '\r' accepts both line endings. For example,
    // "2.1\r\nT3\r\n" gives "2.1", "T3" and an empty third line.
    const QStringList astrAll = strText.split('\n');
    for (int i = 0; i < 3 && i < astrAll.size(); ++i) {
        QString strLine = astrAll[i];
        if (strLine.endsWith('\r')) strLine.chop(1);
        astrLines[i] = strLine.left(CAboutDlg::VERSION_LINE_CHARS);
    }
    return true;
}

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About Noverascope"));
    // Like the rest of the program, the box has no caption bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("CAboutDlg { border: 1px solid #7f8c99; }"));
    QFont font(QStringLiteral("Trebuchet MS"));
    font.setPointSize(10);
    setFont(font);

    // A missing or unreadable file only shows a warning, and the labels then show empty lines.
    if (!ReadVersionLines(MakeInstallPath(QStringLiteral("Version.txt")), m_astrLines))
        Notifier().ShowMessage(Msg::CannotOpenVersionTxt, ENotifyIcon::Warning);

    auto* pLayout = new QVBoxLayout(this);
    auto* pLogo = new QLabel(this);
    pLogo->setPixmap(QIcon(QStringLiteral(":/icons/noverascope.svg")).pixmap(64, 64));
    pLogo->setAlignment(Qt::AlignHCenter);
    pLayout->addWidget(pLogo);

    auto makeLine = [this, pLayout](const QString& strText) {
        auto* pLabel = new QLabel(strText, this);
        pLabel->setAlignment(Qt::AlignHCenter);
        pLayout->addWidget(pLabel);
        return pLabel;
    };
    const int anIds[3] = {IDC_VERSION, IDC_TABLE_VERSION, IDC_DATE};
    // The numbered labels start with placeholder words that showEvent replaces; the unnumbered
    // line between them stays fixed.
    m_apLineLabel[0] = makeLine(QStringLiteral("Version"));
    makeLine(QStringLiteral("for vKorin TKA and Vetu"));
    m_apLineLabel[1] = makeLine(QStringLiteral("Table version"));
    m_apLineLabel[2] = makeLine(QStringLiteral("Date"));
    // Object names are "static" followed by the control number, for example "static1342" for the
    // table-version line.
    for (int i = 0; i < 3; ++i)
        m_apLineLabel[i]->setObjectName(QStringLiteral("static%1").arg(anIds[i]));

    pLayout->addSpacing(8);
    makeLine(QStringLiteral("If you need further info, please contact:"));
    auto* pContact = makeLine(QStringLiteral("Noverascope support\nYour school's science department\n"
                                             "or the supplier of your vKorin TKA interface"));
    pContact->setWordWrap(true);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    pLayout->addWidget(pButtons);
}

void CAboutDlg::showEvent(QShowEvent* pEvent) {
    // The lines of Version.txt replace the placeholders each time the box shows.
    for (int i = 0; i < 3; ++i)
        m_apLineLabel[i]->setText(m_astrLines[i]);
    QDialog::showEvent(pEvent);
}

// Any number other than the three known ones gives an empty string.
QString CAboutDlg::LineText(int nControlId) const {
    switch (nControlId) {
    case IDC_VERSION:
        return m_apLineLabel[0]->text();
    case IDC_TABLE_VERSION:
        return m_apLineLabel[1]->text();
    case IDC_DATE:
        return m_apLineLabel[2]->text();
    default:
        return {};
    }
}
