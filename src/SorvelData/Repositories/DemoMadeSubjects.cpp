/*
 * Keeps two sets of subject ids under one mutex, one for subjects made in the session and one for
 * those of them that were sent a PDF.
 */
#include "SorvelData/Repositories/DemoMadeSubjects.h"

namespace sorvel {

void DemoMadeSubjects::add(const QString& setId)
{
    std::lock_guard lock(mutex_);
    made_.insert(setId);
}

bool DemoMadeSubjects::contains(const QString& setId) const
{
    std::lock_guard lock(mutex_);
    return made_.contains(setId);
}

void DemoMadeSubjects::receivePdf(const QString& setId)
{
    std::lock_guard lock(mutex_);
    // A PDF for an id not yet added leaves no trace, so add has to come first.
    if (made_.contains(setId))
        withPdf_.insert(setId);
}

bool DemoMadeSubjects::holdsPdf(const QString& setId) const
{
    std::lock_guard lock(mutex_);
    return !made_.contains(setId) || withPdf_.contains(setId);
}

} // namespace sorvel
