#include "support/TestSupport.h"
#include "SorvelDomain/Foundation/PluralForms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace sorvel::testing {

namespace {
class DeferredDeletesAtTestEnd final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
} // namespace

void deleteWhatEachTestLeavesForLater()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeferredDeletesAtTestEnd);
}

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "sorvel-tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives for the whole test run
    installPluralForms();
}

bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // The events are run at least once before the time is looked at: on a loaded machine the
    // thread can be held off the processor past a short wait, which would then end having run
    // nothing that was posted (a layout still pending when a test goes on to drag).
    for (bool first = true; !condition(); first = false) {
        if (!first && timer.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

namespace {

bool useNumericLocale(const char* name)
{
    return std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

// A locale of numbers only: decimal comma, dot for thousands.
bool useCompiledCommaLocale()
{
    static QTemporaryDir folder;
    static const bool compiled = [] {
        if (!folder.isValid())
            return false;
        const QString source = folder.filePath(QStringLiteral("comma.def"));
        QFile definition(source);
        if (!definition.open(QIODevice::WriteOnly))
            return false;
        definition.write("LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                         "END LC_NUMERIC\n");
        definition.close();
        QProcess localedef;
        // -c: write the locale although the other categories are left undefined (exit status 1).
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-c"), QStringLiteral("-i"), source, folder.filePath(QStringLiteral("sorvel_comma"))});
        localedef.waitForFinished(60000);
        return QFile::exists(folder.filePath(QStringLiteral("sorvel_comma/LC_NUMERIC")));
    }();
    if (!compiled)
        return false;
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    return useNumericLocale("sorvel_comma");
}

} // namespace

DecimalCommaLocale::DecimalCommaLocale()
    : previousNumeric_(std::setlocale(LC_NUMERIC, nullptr)), previousDefault_(QLocale())
{
    if (qEnvironmentVariableIsSet("LOCPATH"))
        previousLocPath_ = qgetenv("LOCPATH");
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if ((active_ = useNumericLocale(name)))
            break;
    }
    if (!active_)
        active_ = useCompiledCommaLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

DecimalCommaLocale::~DecimalCommaLocale()
{
    std::setlocale(LC_NUMERIC, previousNumeric_.constData());
    if (previousLocPath_)
        qputenv("LOCPATH", *previousLocPath_);
    else
        qunsetenv("LOCPATH");
    QLocale::setDefault(previousDefault_);
}

} // namespace sorvel::testing
