/*
 * Supplies the default summary read, which throws a not-configured error for implementations that
 * offer no summary.
 */
#include "SorvelDomain/Repositories/StudyActivityRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

StudyActivityResponse StudyActivityRepository::fetchStudyActivity(const QString&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Study activity"));
}

} // namespace sorvel
