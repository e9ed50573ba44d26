/*
 * Runs the repository calls behind a make or an undo and turns the result into an outcome that
 * tells what now exists. Both build on the same two steps in the same order, removeMade() and then
 * create(), so old and new material are not meant to stand side by side. Those two let exceptions
 * through; save() and undo() catch them, log them and pick the outcome by the step that failed.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionSaveWork.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

using Kind = OcclusionSaveWork::Outcome::Kind;

void warn(const QString& event, const std::exception& error)
{
    FeatureLog::warn(event, FeatureLog::errorFields(error));
}

OcclusionProduct productOf(const OcclusionSaveReceipt& receipt)
{
    // A receipt names no product, so the quiz id decides. This relies on create() setting it for
    // quizzes alone.
    return receipt.quizId ? OcclusionProduct::quiz : OcclusionProduct::flashcards;
}

} // namespace

QString OcclusionSaveWork::removalFailedMessage()
{
    return QCoreApplication::translate("Occlusion", "Could not remove the earlier cards, so nothing new was made.");
}

std::optional<OcclusionSaveReceipt> OcclusionSaveWork::removeMade(ImageOcclusionRepository& repository,
                                                                  const QString& setId,
                                                                  const OcclusionSaveReceipt& receipt)
{
    if (receipt.quizId) {
        repository.deleteOcclusionQuiz(setId, *receipt.quizId);
        return std::nullopt;
    }
    const QList<QString> left = repository.deleteOcclusionCards(setId, receipt.cardIds);
    if (left.isEmpty())
        return std::nullopt;
    // The copy keeps the request, so what is left can still be made again later. If 2 of 5 cards
    // remain, it holds those 2 ids and a count of 2.
    OcclusionSaveReceipt remaining = receipt;
    remaining.cardIds = left;
    remaining.count = left.size();
    return remaining;
}

OcclusionSaveReceipt OcclusionSaveWork::create(ImageOcclusionRepository& repository, const QString& setId,
                                               const OcclusionCreateRequest& request, OcclusionProduct product)
{
    if (product == OcclusionProduct::quiz) {
        const OcclusionQuizResult quiz = repository.createOcclusionQuiz(setId, request);
        // The request travels in the receipt because restoring a make means running create() with
        // it again.
        return {.count = quiz.questionCount, .cardIds = {}, .quizId = quiz.quizId, .request = request};
    }
    const OcclusionCardsResult cards = repository.createOcclusionCards(setId, request);
    return {.count = cards.created, .cardIds = cards.cardIds, .quizId = std::nullopt, .request = request};
}

OcclusionSaveWork::Outcome OcclusionSaveWork::save(ImageOcclusionRepository& repository, const QString& setId,
                                                   const OcclusionCreateRequest& request, OcclusionProduct product,
                                                   const std::optional<EarlierMake>& earlier)
{
    if (earlier) {
        try {
            // Anything left over ends the make here, before something new is created next to it.
            if (auto left = removeMade(repository, setId, earlier->receipt))
                return {Kind::removalFailed, std::move(left), removalFailedMessage()};
        } catch (const std::exception& error) {
            warn(QStringLiteral("occlusion.replace.delete-failed"), error);
            // An exception does not say what is left, so the whole earlier receipt is answered.
            return {Kind::removalFailed, earlier->receipt, removalFailedMessage()};
        }
    }
    // Kept outside the try block because it is also needed after the restore: the learner is told
    // why the new make failed, even if restoring fails too.
    QString message;
    try {
        return {Kind::made, create(repository, setId, request, product), {}};
    } catch (const std::exception& error) {
        warn(QStringLiteral("occlusion.make.failed"), error);
        message = FeatureLog::userMessage(error);
    }
    if (!earlier)
        return {Kind::failed, std::nullopt, message};
    // The earlier cards are gone and the new ones were not made: make the earlier ones again.
    try {
        const OcclusionSaveReceipt& old = earlier->receipt;
        // The product comes from the old receipt, not from the current request: when a quiz that
        // replaces cards fails, cards are made again. The answer is a new receipt, since the old
        // ids are deleted.
        return {Kind::failed, create(repository, setId, old.request, productOf(old)), message};
    } catch (const std::exception& error) {
        warn(QStringLiteral("occlusion.undo-make.restore-failed"), error);
        return {Kind::restoreFailed, std::nullopt, message};
    }
}

OcclusionSaveWork::Outcome OcclusionSaveWork::undo(ImageOcclusionRepository& repository, const QString& setId,
                                                   const OcclusionSaveReceipt& made,
                                                   const std::optional<OcclusionSaveReceipt>& previous)
{
    try {
        // As in save(), a partial removal stops here, and the previous make is not brought back
        // beside the remains.
        if (auto left = removeMade(repository, setId, made))
            return {Kind::removalFailed, std::move(left), {}};
    } catch (const std::exception& error) {
        warn(QStringLiteral("occlusion.undo-make.failed"), error);
        return {Kind::removalFailed, made, {}};
    }
    // A first make replaced nothing, so removing it completes the undo.
    if (!previous)
        return {Kind::removed, std::nullopt, {}};
    try {
        return {Kind::made, create(repository, setId, previous->request, productOf(*previous)), {}};
    } catch (const std::exception& error) {
        warn(QStringLiteral("occlusion.undo-make.restore-failed"), error);
        return {Kind::restoreFailed, std::nullopt, FeatureLog::userMessage(error)};
    }
}

} // namespace sorvel
