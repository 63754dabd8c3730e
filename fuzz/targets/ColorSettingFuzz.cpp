// The colour settings of colorsetting.txt in the user's data folder: the
// reader of the file (its first line) and the parser of the line.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "graph/GraphColorSet.h"

#include <QString>

namespace {
void CheckSet(const CGraphColorSet& set) {
    for (COLORREF cr : set.m_clrChannel)
        FUZZ_CHECK(cr <= 0xFFFFFFu);
    FUZZ_CHECK(set.m_clrGrid <= 0xFFFFFFu && set.m_clrBackground <= 0xFFFFFFu);
    FUZZ_CHECK(set.m_nLineWidth >= CGraphColorSet::MIN_LINE_WIDTH &&
               set.m_nLineWidth <= CGraphColorSet::MAX_LINE_WIDTH);
}
} // namespace

int FuzzColorSetting(const std::uint8_t* pData, std::size_t nSize) {
    FuzzSupport::QuietNotifier();
    const QString strPath = FuzzSupport::ScratchDir() + QStringLiteral("/colorsetting.txt");
    FuzzSupport::WriteFile(strPath, pData, nSize);
    CGraphColorSet fromFile;
    FUZZ_CHECK(ReadColorSetting(strPath, fromFile));
    CheckSet(fromFile);

    CGraphColorSet fromLine;
    const int nFields = ParseColorSetting(
        QString::fromLatin1(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize)), fromLine);
    FUZZ_CHECK(nFields >= 0 && nFields <= 7);
    CheckSet(fromLine);
    // A set the program writes reads back as it was.
    CGraphColorSet again;
    FUZZ_CHECK(ParseColorSetting(FormatColorSetting(fromLine), again) == 7);
    FUZZ_CHECK(again == fromLine);
    return 0;
}
