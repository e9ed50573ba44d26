#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

// Small use cases between the feature view models and the repositories. Each operation blocks
// while its repository works: run it on the worker pool, never on the GUI thread.
namespace sorvel {

// A subject's documents, newest first.
class LoadSetDocuments {
public:
    explicit LoadSetDocuments(std::shared_ptr<DocumentsRepository> repo, QLocale locale = QLocale());

    // Later date (updated, else created) first; equal dates by trimmed title, case-insensitively
    // in the locale (no title as empty); otherwise the repository's order.
    QList<SetDocumentListItem> execute(const QString& setId) const;

private:
    std::shared_ptr<DocumentsRepository> repo_;
    QLocale locale_;
};

struct SubjectNavSummary {
    QString subjectTitle;
    bool subjectListed = false;
    qint64 flashcardsCount = 0;
};

// Title, listing and card count of a subject for its workspace.
class LoadSubjectNavSummary {
public:
    LoadSubjectNavSummary(std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository,
                          std::shared_ptr<SetFilesRepository> setFilesRepository);

    SubjectNavSummary execute(const QString& setId) const;
    // True while a deletion of the subject is pending; a failed read answers false.
    bool isBeingDeleted(const QString& setId) const;
    // True when the subject has no build metadata at all, or a pending deletion; a failed read
    // answers false, so a subject that cannot be reached is not taken for gone.
    bool isSubjectMissing(const QString& setId) const;

private:
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository_;
    std::shared_ptr<SetFilesRepository> setFilesRepository_;
};

// Sends a tutor chat message and records it as study activity once it was sent.
class SendChatMessage {
public:
    SendChatMessage(std::shared_ptr<ChatRepository> repo, std::shared_ptr<StudyActivityRepository> studyActivityRepo,
                    std::shared_ptr<Clock> clock,
                    std::shared_ptr<RandomSource> random = RandomSource::system());

    ChatSendResult execute(const QString& setId, const QString& conversationId, const QString& text,
                           const std::optional<QList<ChatAttachment>>& attachments,
                           std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) const;

private:
    std::shared_ptr<ChatRepository> repo_;
    std::shared_ptr<StudyActivityRepository> studyActivityRepo_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
};

// Grades one card and records the attempt as study activity once the grade was stored: a review
// that never reached the server must not count towards the learner's activity.
class SubmitFlashcardReview {
public:
    SubmitFlashcardReview(std::shared_ptr<FlashcardsRepository> repo,
                          std::shared_ptr<StudyActivityRepository> studyActivityRepo,
                          std::shared_ptr<Clock> clock,
                          std::shared_ptr<RandomSource> random = RandomSource::system());

    void execute(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                 std::optional<std::chrono::seconds> timeSpent) const;

private:
    std::shared_ptr<FlashcardsRepository> repo_;
    std::shared_ptr<StudyActivityRepository> studyActivityRepo_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
};

} // namespace sorvel
