#pragma once

#include "SorvelData/APIs/DocumentsAPI.h"
#include "SorvelData/Repositories/DemoMadeSubjects.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"

#include <memory>

namespace sorvel {

class Clock;

// Runs the plan-structure edits of one subject one after another, in the order they arrive, so
// that two edits from this device never write over each other. Edits of other subjects run freely.
class SubjectEditQueue {
public:
    SubjectEditQueue();
    ~SubjectEditQueue();
    SubjectEditQueue(const SubjectEditQueue&) = delete;
    SubjectEditQueue& operator=(const SubjectEditQueue&) = delete;

    template <class Edit>
    auto run(const QString& setId, Edit&& edit) -> decltype(edit())
    {
        const Turn turn(*this, setId);
        return edit();
    }

private:
    struct State;
    class Turn {
    public:
        Turn(SubjectEditQueue& queue, const QString& setId);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        SubjectEditQueue& queue_;
        QString setId_;
    };
    std::unique_ptr<State> state_;
};

// A subject's documents and its plan's file roles over the documents API. Every structure edit is
// one whole read, a local edit (PlanStructureEdits) and one whole write.
class LiveDocumentsRepository final : public DocumentsRepository {
public:
    explicit LiveDocumentsRepository(DocumentsAPI api);

    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    // When the read-back fails, answers the document as sent.
    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    SetDocument updateDocument(const QString& setId, const QString& documentId,
                               const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
    void includeSource(const QString& setId, const QString& fileHash, bool asPractice) override;
    std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                             const SetFileSourceEdit& edit) override;
    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override;
    SetFileScheduleReply updateSourceSchedule(const QString& setId, const SetFileSchedulePatch& patch) override;
    // Fails with "the save left every file out of the plan" when the saved structure shows no
    // included file in a new role (the save has happened).
    std::optional<AddedPlanRows> addAllToPlan(const QString& setId, const QList<SetFile>& files,
                                              const QSet<QString>& practiceOnly) override;
    std::optional<QMap<QString, SetFileSchedule>> undoAddAllToPlan(const QString& setId,
                                                                   const AddedPlanRows& added) override;

private:
    DocumentsAPI api_;
    std::shared_ptr<SubjectEditQueue> edits_;
};

// The demo session's documents: each sample subject starts with one, "Lecture Notes" (a subject the
// learner made starts with none); the notes the
// learner writes, edits or deletes are kept as long as the repository lives (one demo session), so
// the list, the opened note and its editor say the same. File roles and plan changes stay as the
// demo plan has them; a file's deletion is refused, before it is asked for, with a sentence. Safe to
// call from any thread.
class DemoDocumentsRepository final : public DocumentsRepository {
public:
    // The clock dates the demo document; `made` names the subjects the learner made (none when not
    // given).
    explicit DemoDocumentsRepository(std::shared_ptr<Clock> clock, std::shared_ptr<const DemoMadeSubjects> made = nullptr);

    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    SetDocument createDocument(const QString& setId, const CreateSetDocumentInput& input) override;
    SetDocument updateDocument(const QString& setId, const QString& documentId,
                               const UpdateSetDocumentInput& input) override;
    void deleteDocument(const QString& setId, const QString& documentId) override;
    // Refused with fileDeleteRefusal's sentence.
    void deleteUploadedFile(const QString& setId, const QString& fileHash) override;
    // For every file: the demo's PDF stands for every PDF sent.
    std::optional<QString> fileDeleteRefusal(const QString& setId, const QString& fileHash) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    void applyDetectedFileRole(const QString& setId, const QString& fileHash) override;
    void includeSource(const QString& setId, const QString& fileHash, bool asPractice) override;
    std::optional<QMap<QString, SetFileSchedule>> editSource(const QString& setId, const QString& fileHash,
                                                             const SetFileSourceEdit& edit) override;
    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override;

    // A study guide of the file, written at once as the demo's generation of one, titled by the
    // pages it was asked for when there are some, or by the section when it was asked for one; its id.
    QString addStudyGuide(const QString& setId, const QString& fileHash, const QList<qint64>& pageIndices = {},
                          const std::optional<QString>& sectionTitle = std::nullopt);

private:
    SetDocument demoDocument(const QString& id) const;
    // The subject's documents, the demo's note first until it is deleted; under the lock.
    QList<SetDocument>& documentsOf(const QString& setId);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<const DemoMadeSubjects> made_;
    // The one time of the demo's note, in the list and when it is opened alike: it was written once,
    // not at every read.
    QDateTime writtenAt_;
    std::mutex mutex_;
    QMap<QString, QList<SetDocument>> documents_;
};

} // namespace sorvel
