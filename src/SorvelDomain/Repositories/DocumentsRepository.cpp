/*
 * Fills in the optional document and plan operations. Reads answer with nothing, including a file
 * falls back to the required applyDetectedFileRole, and edits to plan settings throw notConfigured
 * at once. The string in those errors is an endpoint name, left untranslated unlike the feature
 * names in ChatRepository.
 */
#include "SorvelDomain/Repositories/DocumentsRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {

// Every change saved into the plan structure goes through this endpoint.
SorvelError planStructureNotConfigured()
{
    return SorvelError::notConfigured(QStringLiteral("plan/structure"));
}

} // namespace

std::optional<QString> DocumentsRepository::fileDeleteRefusal(const QString&, const QString&) { return std::nullopt; }

// The call is virtual, so the implementation's own applyDetectedFileRole runs and its errors reach
// the caller.
void DocumentsRepository::includeSource(const QString& setId, const QString& fileHash, bool)
{
    applyDetectedFileRole(setId, fileHash);
}

std::optional<QMap<QString, SetFileSchedule>> DocumentsRepository::editSource(const QString&, const QString&,
                                                                              const SetFileSourceEdit&)
{
    throw planStructureNotConfigured();
}

// Answers an empty map, not an error, so callers must cope with a file that has no entry.
QMap<QString, SetFileSchedule> DocumentsRepository::fileSchedules(const QString&)
{
    return {};
}

SetFileScheduleReply DocumentsRepository::updateSourceSchedule(const QString&, const SetFileSchedulePatch&)
{
    throw SorvelError::notConfigured(QStringLiteral("plan/source-schedule"));
}

std::optional<AddedPlanRows> DocumentsRepository::addAllToPlan(const QString&, const QList<SetFile>&,
                                                               const QSet<QString>&)
{
    throw planStructureNotConfigured();
}

std::optional<QMap<QString, SetFileSchedule>> DocumentsRepository::undoAddAllToPlan(const QString&,
                                                                                    const AddedPlanRows&)
{
    throw planStructureNotConfigured();
}

} // namespace sorvel
