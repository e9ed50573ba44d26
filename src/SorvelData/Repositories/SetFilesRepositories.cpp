/*
 * Answers what files a subject has and how their preparation stands, from the document store in a
 * live session and from fixed records in the demo. The live methods pass each question to the
 * store, and the listing, which carries both the files and the plan settings, serves two of them.
 * The demo builds its records anew on each call from the launch arguments, the clock and the
 * subjects made in the session. Its PDF record shares its id, name and page count with
 * DemoUploadsRepository, and the two must stay in step.
 */
#include "SorvelData/Repositories/SetFilesRepositories.h"

#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"

#include <QJsonObject>

namespace sorvel {

LiveSetFilesRepository::LiveSetFilesRepository(FlashcardSetFilesStore store) : store_(std::move(store)) {}

std::optional<PdfUploadPlanStatus> LiveSetFilesRepository::fetchUploadPlanStatus(const QString& setId,
                                                                                 const QString& requestId)
{
    // A missing request becomes an empty status, so the optional answered here always holds a
    // value.
    return store_.fetchPdfUploadPlanRequest(setId, requestId).value_or(PdfUploadPlanStatus{});
}

std::optional<SubjectBuildMetadata> LiveSetFilesRepository::fetchSubjectBuildMetadata(const QString& setId)
{
    return store_.fetchSubjectBuildMetadata(setId);
}

QList<SetFile> LiveSetFilesRepository::fetchSetFilesWithPlanConfig(const QString& setId)
{
    // The listing also brings the plan settings, which are dropped here; readFilesAndPlanConfig
    // keeps both.
    return store_.listSetFiles(setId).files;
}

std::optional<UploadIngestProgress> LiveSetFilesRepository::fetchUploadIngestProgress(const QString& setId,
                                                                                      const QString& fileHash)
{
    return store_.fetchUploadDocument(setId, fileHash);
}

std::optional<LearningPlanConfig> LiveSetFilesRepository::fetchLearningPlanConfig(const QString& setId)
{
    return store_.fetchLearningPlanConfig(setId);
}

SetFilesAndPlanConfig LiveSetFilesRepository::readFilesAndPlanConfig(const QString& setId)
{
    try {
        FlashcardSetFilesStore::Listing listing = store_.listSetFiles(setId);
        return {ReadOutcome<QList<SetFile>>::success(std::move(listing.files)),
                ReadOutcome<std::optional<LearningPlanConfig>>::success(std::move(listing.learningPlanConfig))};
    } catch (...) {
        // The exception is captured rather than thrown on, so a caller reads the failure from the
        // outcomes. Both share the one exception pointer.
        const std::exception_ptr error = std::current_exception();
        return {ReadOutcome<QList<SetFile>>::failure(error), ReadOutcome<std::optional<LearningPlanConfig>>::failure(error)};
    }
}

DemoSetFilesRepository::DemoSetFilesRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                               std::shared_ptr<FlashcardSetsRepository> subjects,
                                               std::shared_ptr<const DemoMadeSubjects> made)
    : launchArguments_(orApplicationArguments(std::move(launchArguments))), clock_(std::move(clock)),
      subjects_(subjects ? std::move(subjects) : std::make_shared<DemoFlashcardSetsRepository>(launchArguments_, clock_)),
      made_(std::move(made))
{
}

std::optional<PdfUploadPlanStatus> DemoSetFilesRepository::fetchUploadPlanStatus(const QString&, const QString&)
{
    return PdfUploadPlanStatus{};
}

std::optional<SubjectBuildMetadata> DemoSetFilesRepository::fetchSubjectBuildMetadata(const QString& setId)
{
    // The subject list decides what exists: an id it does not know gets no metadata, rather than
    // default metadata.
    if (!subjects_->fetchFlashcardSet(setId))
        return std::nullopt;
    // Every field of the metadata has a default, so an empty object reads.
    return SubjectBuildMetadata::fromJson(QJsonObject());
}

QList<SetFile> DemoSetFilesRepository::fetchSetFilesWithPlanConfig(const QString& setId)
{
    const bool made = madeInSession(made_.get(), setId);
    // A subject made in the session starts without files. The fixed subjects skip this test and
    // list the PDF from the start.
    if (made && !made_->holdsPdf(setId))
        return {};
    const QStringList arguments = launchArguments_();
    const QDateTime now = clock_->now();

    SetFile pdf;
    // The same id that DemoUploadsRepository answers for each upload; with a different one, a
    // screen waiting for the file it sent would not find it here.
    pdf.id = QStringLiteral("demo-file-hash");
    pdf.fileName = DemoUploadsRepository::demoPdfName(arguments);
    pdf.uploadDate = now;
    pdf.kind = QStringLiteral("pdf");
    pdf.contentType = QStringLiteral("application/pdf");
    pdf.mimeType = QStringLiteral("application/pdf");
    pdf.pageCount = DemoUploadsRepository::demoPdfPageCount;
    // Read already, so a PDF sent in its place is ready at once and no preparation waits for good.
    pdf.ingestState = SetFileIngestState::ready;
    QList<SetFile> files{pdf};

    // Subjects made in the session never get the deck, even with the argument set.
    if (!made && arguments.contains(QStringLiteral("-ui-testing-card-moves"))) {
        SetFile deck;
        deck.id = QStringLiteral("demo-deck-hash");
        // The demo's own deck, which no import brought: the demo imports none.
        deck.fileName = QStringLiteral("Demo deck");
        deck.uploadDate = now;
        deck.kind = QStringLiteral("deck");
        files.append(deck);
    }
    return files;
}

} // namespace sorvel
