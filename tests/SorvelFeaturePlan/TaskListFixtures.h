/*
 * Builds the small records that the task list tests feed to rules and widgets, and holds the
 * default locale at US English for tests that compare localised text. The builders are free inline
 * functions that fill only the fields they are given or need for identity and leave the rest at
 * their defaults, so a test sets whatever else it wants on the returned value.
 */
#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QLocale>
#include <optional>

namespace sorvel::testing {

// English (United States) as the user's locale while it lives.
class EnglishLocale {
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(previous_); }

private:
    // Default constructed before the constructor body runs, so it holds the default locale that
    // was in force before the switch.
    QLocale previous_;
};

// A source reference reading pages of a file.
inline PlanTaskSourceRef pagesOf(std::optional<QString> fileHash, std::optional<qint64> pageStart,
                                 std::optional<qint64> pageEnd = std::nullopt)
{
    PlanTaskSourceRef ref;
    ref.kind = QStringLiteral("document_section");
    ref.fileHash = std::move(fileHash);
    ref.pageStart = pageStart;
    ref.pageEnd = pageEnd;
    return ref;
}

inline SubjectLoOverview::Objective objective(const QString& id)
{
    SubjectLoOverview::Objective value;
    value.loId = id;
    value.text = QStringLiteral("Explain ") + id;
    return value;
}

inline SpanObjectives::Entry spanEntry(SpanObjectives::Status status, std::optional<SpanObjectives::Module> module = std::nullopt,
                                       std::optional<qint64> moduleCount = std::nullopt,
                                       std::optional<qint64> doneModuleCount = std::nullopt)
{
    SpanObjectives::Entry entry;
    entry.status = status;
    entry.module = std::move(module);
    entry.moduleCount = moduleCount;
    entry.doneModuleCount = doneModuleCount;
    return entry;
}

} // namespace sorvel::testing
