// Every seed of every fuzz target's corpus (fuzz/corpus/TARGET) runs through
// the target's entry point, under the sanitizers of the test build: a reader
// that once crashed, hung or broke a promise on one of them fails here.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

// A target reads as its name in the test output.
void PrintTo(const CFuzzTarget& target, std::ostream* pOut) {
    *pOut << target.pszName;
}

namespace {

QString CorpusDir() {
    return QStringLiteral(NOVERASCOPE_FUZZ_CORPUS);
}

// The seeds of a corpus folder; the folder's notes are not inputs.
QFileInfoList Seeds(const QString& strTarget) {
    QFileInfoList seeds;
    for (const QFileInfo& fi : QDir(CorpusDir() + QLatin1Char('/') + strTarget)
                                   .entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (fi.fileName() != QLatin1String("NOTES")) seeds.push_back(fi);
    return seeds;
}

class CorpusReplay : public ::testing::TestWithParam<CFuzzTarget> {};

TEST_P(CorpusReplay, EverySeedRunsThroughItsReader) {
    const CFuzzTarget target = GetParam();
    const QFileInfoList seeds = Seeds(QString::fromLatin1(target.pszName));
    ASSERT_FALSE(seeds.isEmpty()) << "no seeds for " << target.pszName;
    for (const QFileInfo& fi : seeds) {
        SCOPED_TRACE(fi.filePath().toStdString());
        QFile file(fi.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(target.fn(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size())),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay,
                         ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const ::testing::TestParamInfo<CFuzzTarget>& info) {
                             QString s = QString::fromLatin1(info.param.pszName);
                             s.remove(QLatin1Char('_'));
                             return s.toStdString();
                         });

TEST(CorpusReplayFolders, EveryCorpusFolderBelongsToATarget) {
    std::set<QString> targets;
    for (const CFuzzTarget& t : FuzzTargets())
        targets.insert(QString::fromLatin1(t.pszName));
    for (const QString& strDir : QDir(CorpusDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(targets.count(strDir)) << strDir.toStdString();
    for (const QString& strTarget : targets)
        EXPECT_TRUE(QFileInfo(CorpusDir() + QLatin1Char('/') + strTarget).isDir()) << strTarget.toStdString();
}

} // namespace
