#include "SorvelDomain/SetFiles/FirstLook.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "SorvelDomain/Subjects/SubjectName.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// English with plural forms, as a translation file gives it; records every lookup.
class PluralEnglish final : public QTranslator {
public:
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
    mutable QList<Lookup> lookups;
};

struct Translated : ::testing::Test {
    void SetUp() override
    {
        sorvel::testing::ensureCoreApplication();
        QCoreApplication::installTranslator(&translator);
    }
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

    EXPECT_EQ(SubjectName::validationMessage(QString(61, u'x')), "Keep the name to 60 characters or fewer.");
    EXPECT_EQ(SectionScheduleBatchError(SectionScheduleBatchError::Case::tooMany).description(),
              "Change the dates of at most 200 sections at a time.");
    const auto counted = [&](const char* source) {
        for (const auto& lookup : std::as_const(translator.lookups))
            if (lookup.source == QLatin1String(source))
                return lookup.n;
        return -2;
    };
    EXPECT_EQ(counted("Keep the name to %Ln characters or fewer."), 60);
    EXPECT_EQ(counted("Change the dates of at most %Ln sections at a time."), 200);
}
