/*
 * Carries out small study operations on top of the repositories: ordering a subject's documents,
 * summarising a subject and its deletion state, sending a chat message and grading a card. The two
 * operations that change something do the repository call first and record a study activity event
 * only after it returns, so an exception from that call leaves no activity behind. Clock and
 * random source are passed in, which lets event times and ids be controlled from outside.
 */
#include "SorvelDomain/UseCases/StudyUseCases.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCollator>
#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {

qint64 millisecondsNow(const Clock& clock)
{
    return clock.now().toMSecsSinceEpoch();
}

} // namespace

LoadSetDocuments::LoadSetDocuments(std::shared_ptr<DocumentsRepository> repo, QLocale locale)
    : repo_(std::move(repo)), locale_(std::move(locale))
{
}

// Sorts the fetched list in memory; the collator is built once per call and shared by all
// comparisons.
QList<SetDocumentListItem> LoadSetDocuments::execute(const QString& setId) const
{
    QList<SetDocumentListItem> items = repo_->listDocuments(setId);
    QCollator collator(locale_);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto hasDate = [](const SetDocumentListItem& item) { return item.updatedAt || item.createdAt; };
    // Call this only when hasDate is true: with neither date set it would dereference an empty
    // optional.
    const auto date = [](const SetDocumentListItem& item) { return item.updatedAt ? *item.updatedAt : *item.createdAt; };
    // The stable sort is what keeps the repository's order for items that compare equal both ways.
    std::stable_sort(items.begin(), items.end(), [&](const SetDocumentListItem& a, const SetDocumentListItem& b) {
        // Undated items share the most distant past: after every dated one.
        if (hasDate(a) != hasDate(b))
            return hasDate(a);
        // Both items are dated or both undated by now, so testing one is enough. An item created
        // on day 1 and updated on day 5 comes before one only created on day 3, since the update
        // date stands in for the creation date.
        if (hasDate(a) && date(a) != date(b))
            return date(a) > date(b);
        const QString titleA = text::trimmed(a.title.value_or(QString()));
        const QString titleB = text::trimmed(b.title.value_or(QString()));
        return collator.compare(titleA, titleB) < 0;
    });
    return items;
}

LoadSubjectNavSummary::LoadSubjectNavSummary(std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository,
                                             std::shared_ptr<SetFilesRepository> setFilesRepository)
    : flashcardSetsRepository_(std::move(flashcardSetsRepository)), setFilesRepository_(std::move(setFilesRepository))
{
}

// A subject that is not found gets a placeholder title and is marked as not listed. An absent card
// count also reads as 0, so 0 does not prove that the subject has no cards. Unlike the two checks
// below, this lets every exception through.
SubjectNavSummary LoadSubjectNavSummary::execute(const QString& setId) const
{
    if (const auto set = flashcardSetsRepository_->fetchFlashcardSet(setId))
        return {set->name, true, set->cardCount.value_or(0)};
    return {QCoreApplication::translate("UseCases", "Subject"), false, 0};
}

bool LoadSubjectNavSummary::isBeingDeleted(const QString& setId) const
{
    try {
        const auto metadata = setFilesRepository_->fetchSubjectBuildMetadata(setId);
        // An empty deletion id counts as no deletion, and so does absent metadata.
        return metadata && metadata->deletionId && !metadata->deletionId->isEmpty();
    } catch (const CancellationError&) {
        // Cancellation ends the caller's task; it is not a failed read.
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadSubjectNavSummary::isSubjectMissing(const QString& setId) const
{
    try {
        const auto metadata = setFilesRepository_->fetchSubjectBuildMetadata(setId);
        // Absent metadata answers true here but false in isBeingDeleted; the two agree whenever
        // metadata was read.
        return !metadata || (metadata->deletionId && !metadata->deletionId->isEmpty());
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

SendChatMessage::SendChatMessage(std::shared_ptr<ChatRepository> repo,
                                 std::shared_ptr<StudyActivityRepository> studyActivityRepo,
                                 std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random)
    : repo_(std::move(repo)), studyActivityRepo_(std::move(studyActivityRepo)), clock_(std::move(clock)),
      random_(std::move(random))
{
}

// The event's id and time are taken after the send returns, so the time is that of the completed
// send, not of the learner's tap.
ChatSendResult SendChatMessage::execute(const QString& setId, const QString& conversationId, const QString& text,
                                        const std::optional<QList<ChatAttachment>>& attachments,
                                        std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) const
{
    ChatSendResult result = repo_->sendMessage(setId, conversationId, text, attachments, requestChatTitle, teachingStyle);
    studyActivityRepo_->recordEvent({.id = randomUuidText(*random_),
                                     .at = millisecondsNow(*clock_),
                                     .type = StudyActivityEventType::sendMessage,
                                     .item = StudyActivityItem::chat(setId, conversationId, std::nullopt),
                                     .meta = std::nullopt});
    return result;
}

SubmitFlashcardReview::SubmitFlashcardReview(std::shared_ptr<FlashcardsRepository> repo,
                                             std::shared_ptr<StudyActivityRepository> studyActivityRepo,
                                             std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random)
    : repo_(std::move(repo)), studyActivityRepo_(std::move(studyActivityRepo)), clock_(std::move(clock)),
      random_(std::move(random))
{
}

void SubmitFlashcardReview::execute(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                                    std::optional<std::chrono::seconds> timeSpent) const
{
    // The activity carries the moment the learner rated the card, but is recorded only once the
    // grade was stored.
    StudyActivityEvent event{.id = randomUuidText(*random_),
                             .at = millisecondsNow(*clock_),
                             .type = StudyActivityEventType::attempt,
                             .item = StudyActivityItem::flashcards(setId),
                             .meta = std::nullopt};
    // Without a time the event has no meta at all rather than a zero; 12 seconds is stored as the
    // text "12".
    if (timeSpent)
        event.meta = QMap<QString, QString>{{QStringLiteral("secondsSpent"), QString::number(timeSpent->count())}};

    // This must stay ahead of the recording: if it throws, the event built above is simply
    // dropped.
    repo_->submitReview(setId, cardId, rating, timeSpent);
    studyActivityRepo_->recordEvent(event);
}

} // namespace sorvel
