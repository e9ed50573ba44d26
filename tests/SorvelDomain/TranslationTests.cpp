/*
 * Checks that counted sentences are looked up through Qt with their number, and that the English
 * plural catalogue answers for them. The first test installs a recording translator and compares
 * both the finished sentences and the numbers handed over. The other two read the catalogue file
 * through one shared reader: one asks Qt for its texts with 1 and 2, the other scans the .cpp and
 * .h files of the source tree and lists counted literals the catalogue lacks.
 */
#include "SorvelDomain/SetFiles/FirstLook.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "support/SourceTree.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// English with plural forms, as a translation file gives it; records every lookup.
class PluralEnglish final : public QTranslator {
public:
    // Qt puts the number in place of %Ln after this returns, so the placeholder has to survive
    // here: for n = 1, "%Ln pages with tables" goes back as "%Ln page with tables" and ends as "1
    // page with tables". Sources without "%Ln pages" come back unchanged, even for 1.
    QString translate(const char* context, const char* source, const char*, int n) const override
    {
        lookups.append({QString::fromLatin1(context), QString::fromUtf8(source), n});
        QString text = QString::fromUtf8(source);
        if (n == 1)
            text.replace(QStringLiteral("%Ln pages"), QStringLiteral("%Ln page"));
        return text;
    }
    struct Lookup {
        QString context;
        QString source;
        int n;
    };
    // Mutable because QTranslator declares translate() const, yet each call has to be noted.
    mutable QList<Lookup> lookups;
};

struct Translated : ::testing::Test {
    void SetUp() override
    {
        // The application must exist before a translator can be installed on it.
        sorvel::testing::ensureCoreApplication();
        QCoreApplication::installTranslator(&translator);
    }
    // The translator is a member and dies with the fixture, so it leaves Qt's list first and
    // answers no lookup of a later test.
    void TearDown() override { QCoreApplication::removeTranslator(&translator); }
    PluralEnglish translator;
};

} // namespace

TEST_F(Translated, CountsInSentencesUsePluralForms)
{
    SetFileFirstLook look;
    look.pageCount = 1;
    look.tablePages = 1;
    EXPECT_EQ(look.summaryLine(), QStringLiteral("1 page \u00B7 1 page with tables"));
    look.pageCount = 120;
    look.tablePages = 3;
    EXPECT_EQ(look.summaryLine(), QStringLiteral("120 pages \u00B7 3 pages with tables"));

    // 61 characters is one past the limit. The sentence counts the limit, so 60 and not 61 must
    // reach the translator.
    EXPECT_EQ(SubjectName::validationMessage(QString(61, u'x')), "Keep the name to 60 characters or fewer.");
    EXPECT_EQ(SectionScheduleBatchError(SectionScheduleBatchError::Case::tooMany).description(),
              "Change the dates of at most 200 sections at a time.");
    const auto counted = [&](const char* source) {
        for (const auto& lookup : std::as_const(translator.lookups))
            if (lookup.source == QLatin1String(source))
                return lookup.n;
        // Not found gives -2, because -1 is what Qt itself passes for a lookup without a count;
        // the two failures stay apart.
        return -2;
    };
    EXPECT_EQ(counted("Keep the name to %Ln characters or fewer."), 60);
    EXPECT_EQ(counted("Change the dates of at most %Ln sections at a time."), 200);
}

namespace {

struct CatalogueText {
    QByteArray context;
    QByteArray source;
    QByteArray comment;
};

// Lists the catalogue's texts in file order. A file that can't be opened gives an empty list,
// which one caller catches by its size check and the other by reporting looked-up texts as
// missing.
QList<CatalogueText> pluralCatalogue()
{
    QFile file(sorvel::testing::sourceTreeDirectory() + QLatin1String("/SorvelDomain/Foundation/PluralForms_en.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<CatalogueText> texts;
    QByteArray context;
    QXmlStreamReader xml(&file);
    // readNextStartElement() also returns false at a closing tag, so the loop goes on until
    // atEnd(), which holds at the end of the document or after a parse error. After an error the
    // texts read so far are returned.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        // A context's name stands before its messages, so it is kept for the sources that follow;
        // a comment stands after its source and goes to the last text added.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText().toUtf8();
        else if (xml.name() == QLatin1String("source"))
            texts.append({context, xml.readElementText().toUtf8(), {}});
        else if (xml.name() == QLatin1String("comment") && !texts.isEmpty())
            texts.last().comment = xml.readElementText().toUtf8();
    }
    return texts;
}

// A C++ literal's text: its \" and \uXXXX escapes read.
QString unescaped(QString text)
{
    text.replace(QLatin1String("\\\""), QLatin1String("\""));
    static const QRegularExpression code(QStringLiteral(R"(\\u([0-9A-Fa-f]{4}))"));
    for (auto m = code.match(text); m.hasMatch(); m = code.match(text))
        text.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
    return text;
}

} // namespace

// The program and the tests load English's plural forms, so one of anything reads in the singular.
TEST(PluralForms, CountedTextsReadOneAndTwo)
{
    sorvel::testing::ensureCoreApplication();
    struct Case {
        const char* context;
        const char* source;
        QString one;
        QString two;
    };
    // Without a plural form Qt would still fill in the number and give "1 tasks", which the
    // singular column catches. "min" reads the same for both counts.
    const Case cases[] = {
        {"Plan", "%Ln tasks", "1 task", "2 tasks"},
        {"Quizzes", "%Ln questions", "1 question", "2 questions"},
        {"Flashcards", "%Ln cards", "1 card", "2 cards"},
        {"SetFiles", "%Ln pages with tables", "1 page with tables", "2 pages with tables"},
        {"Materials", "%Ln pages read", "1 page read", "2 pages read"},
        {"Dashboard", "%Ln min", "1 min", "2 min"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 1), c.one) << c.source;
        EXPECT_EQ(QCoreApplication::translate(c.context, c.source, nullptr, 2), c.two) << c.source;
    }

    const QList<CatalogueText> catalogue = pluralCatalogue();
    // An empty catalogue would leave the loop below nothing to check and the test would pass,
    // hence the minimum.
    ASSERT_GT(catalogue.size(), 50);
    for (const CatalogueText& text : catalogue) {
        // The comment is part of what Qt looks a text up by, so it goes along with the entry that
        // has one.
        const char* comment = text.comment.isEmpty() ? nullptr : text.comment.constData();
        for (const int n : {1, 2}) {
            const QString shown = QCoreApplication::translate(text.context, text.source, comment, n);
            EXPECT_FALSE(shown.contains(QLatin1String("%Ln"))) << text.source.constData() << " n=" << n;
            if (text.source.contains("%Ln"))
                EXPECT_TRUE(shown.contains(QString::number(n))) << text.source.constData() << " n=" << n;
        }
        if (text.source.contains("%Ln"))
            EXPECT_NE(QCoreApplication::translate(text.context, text.source, comment, 2), QString())
                << text.source.constData();
    }
}

// Every counted text the sources look up by its English words is in the catalogue, under the
// context it is looked up in; a text counted by a helper given both forms carries its own singular.
TEST(PluralForms, EveryCountedTextIsInTheCatalogue)
{
    QSet<QPair<QByteArray, QByteArray>> known;
    for (const CatalogueText& text : pluralCatalogue())
        known.insert({text.context, text.source});
    // Captures the context and the source text without their quotes. The "re" delimiter is needed
    // because the pattern itself contains )", which would end a plain raw string.
    static const QRegularExpression translate(
        QStringLiteral(R"re(QCoreApplication::translate\(\s*"(\w+)"\s*,\s*"((?:[^"\\\n]|\\.)*%Ln(?:[^"\\\n]|\\.)*)")re"));
    // The two forms given side by side, each perhaps written in pieces, before the count:
    // "...", "... %Ln ...", count.
    static const QRegularExpression pair(QStringLiteral(
        R"re("(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*\s*,\s*"(?:[^"\\\n]|\\.)*%Ln(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*\s*,\s*[^"\s])re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*%Ln(?:[^"\\\n]|\\.)*)")re"));
    QStringList missing;
    QDirIterator files(sorvel::testing::sourceTreeDirectory(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Offsets already accounted for by the first two scans, so that the last one, which
        // matches any literal with %Ln, passes over them.
        QSet<qsizetype> covered;
        for (auto it = translate.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // The last scan's match begins at the opening quote, one before the captured text: a
            // quote at 40 gives a capture at 41, and 40 is stored.
            covered.insert(m.capturedStart(2) - 1);
            if (!known.contains({m.captured(1).toUtf8(), unescaped(m.captured(2)).toUtf8()}))
                missing << files.fileName() + QLatin1String(": ") + m.captured(2);
        }
        for (auto it = pair.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            for (qsizetype at = m.capturedStart(); at < m.capturedEnd(); ++at)
                covered.insert(at);
        }
        for (auto it = literal.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // On the first line lastIndexOf() gives -1, and adding 1 makes the line start at 0.
            const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), m.capturedStart()) + 1;
            // Passed over are literals met above, the bare placeholder, and those with // earlier
            // on their line.
            if (covered.contains(m.capturedStart()) || m.captured(1) == QLatin1String("%Ln") || text.mid(lineStart, m.capturedStart() - lineStart).contains(QLatin1String("//")))
                continue;
            missing << files.fileName() + QLatin1String(": ") + m.captured(1);
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
