/*
 * Supplies the fallback answers on subject moves, which agree that no move exists and return
 * values instead of throwing.
 */
#include "SorvelDomain/Repositories/LibraryRepository.h"

namespace sorvel {

SubjectMovePreview LibraryRepository::previewSubjectMove(const SubjectMoveRequest&, const QString&)
{
    return SubjectMovePreview::refused(QStringLiteral("not_found"), std::nullopt);
}

std::optional<ChatActionProposal> LibraryRepository::readSubjectMove(const QString&)
{
    return std::nullopt;
}

QList<UndoableSubjectMove> LibraryRepository::undoableSubjectMoves()
{
    return {};
}

ChatActionDecisionResult LibraryRepository::decideSubjectMove(const ChatActionDecision&)
{
    ChatActionDecisionResult result;
    // Failure is carried in the result, with the same code previewSubjectMove refuses with, so
    // callers must check the status.
    result.status = 404;
    result.error = QStringLiteral("not_found");
    return result;
}

} // namespace sorvel
