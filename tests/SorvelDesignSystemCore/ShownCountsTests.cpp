#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Materials/BookMapProgress.h"
#include "support/SourceTree.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// The string literals of a C++ source with the line each begins on; comments and character
// literals are skipped.
QList<std::pair<int, QString>> stringLiterals(const QString& source)
{
    QList<std::pair<int, QString>> literals;
    int line = 1;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && next == u'/') {
            while (i < source.size() && source.at(i) != u'\n')
                ++i;
            --i;
        } else if (c == u'/' && next == u'*') {
            for (i += 2; i + 1 < source.size() && !(source.at(i) == u'*' && source.at(i + 1) == u'/'); ++i)
                line += source.at(i) == u'\n';
            ++i;
        } else if (c == u'\'') {
            for (++i; i < source.size() && source.at(i) != u'\''; ++i)
                i += source.at(i) == u'\\';
        } else if (c == u'"') {
            const int start = line;
            QString literal;
            for (++i; i < source.size() && source.at(i) != u'"'; ++i) {
                if (source.at(i) == u'\\' && i + 1 < source.size())
                    literal += source.at(i++);
                literal += source.at(i);
            }
            literals.append({start, literal});
        }
    }
    return literals;
}

} // namespace

// A count in a text the learner reads is written as the locale writes numbers: "%Ln" in every
// translated text (Qt's "%n" leaves "1500" ungrouped), and the helpers that fill a count themselves
// do the same.
TEST(ShownCounts, EveryTranslatedCountIsWrittenInTheLocalesDigits)
{
    QStringList bare;
    QDirIterator files(sorvel::testing::sourceTreeDirectory(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    qsizetype read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++read;
        for (const auto& [line, literal] : stringLiterals(QString::fromUtf8(file.readAll())))
            if (literal.contains(QLatin1String("%n")))
                bare << QStringLiteral("%1:%2: \"%3\"").arg(file.fileName()).arg(line).arg(literal);
    }
    EXPECT_GT(read, 500) << "the sources were found";
    EXPECT_EQ(bare, QStringList{}) << "\"%n\" where \"%Ln\" is meant";
}

TEST(ShownCounts, CountsBesideWordsAreGrouped)
{
    sorvel::testing::ensureCoreApplication();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    EXPECT_EQ(BookMapProgress::reading(1200, 1500).statusLine(), "1,200 of 1,500 pages read");
    EXPECT_EQ(BookMapProgress::stalled(1500).statusLine(), "No change for 1,500 min · we keep trying");
    EXPECT_EQ(countedText("Test", "%Ln file", "%Ln files", 1500), "1,500 files");
    EXPECT_EQ(countedText("Test", "%Ln file", "%Ln files", 1), "1 file");
    EXPECT_EQ(LocaleText::count(12345), "12,345");
}
