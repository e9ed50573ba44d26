#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The plan texts of one "fileMap" entry, each read on its own: a value that is not text leaves
// only that one absent.
struct SetFilePlanFields {
    std::optional<QString> quickQuiz;
    std::optional<QString> plannerParticipation;
    std::optional<QString> ingestFailureReason;

    static SetFilePlanFields fromEntry(const DocumentFields& entry);
    bool operator==(const SetFilePlanFields&) const = default;
};

// What the server records about a subject's files and their processing, read straight from the
// document database for one signed-in user. A plain value; every call blocks and throws the
// client's error (DocumentDatabaseError) or SorvelError.notConfigured("Firebase").
class FlashcardSetFilesStore {
public:
    struct Listing {
        QList<SetFile> files;
        std::optional<LearningPlanConfig> learningPlanConfig;
        bool operator==(const Listing&) const = default;
    };

    explicit FlashcardSetFilesStore(QString uid, const HostedServices& app = HostedServices::shared());

    const QString& uid() const { return uid_; }

    // The visible files, newest upload first, and the plan settings, from one read of the subject
    // document. A missing document gives neither. Logs its skip and failure events.
    Listing listSetFiles(const QString& setId) const;
    std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString& setId) const;
    // Throws the record's DecodingError for a malformed document.
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) const;
    // Read from the server only, so these fail while offline.
    std::optional<UploadIngestProgress> fetchUploadDocument(const QString& setId, const QString& fileHash) const;
    std::optional<PdfUploadPlanStatus> fetchPdfUploadPlanRequest(const QString& setId, const QString& requestId) const;

    // One "fileMap" entry as a listed file; nothing when the value is not a map or the entry is hidden.
    static std::optional<SetFile> makeSetFile(const QString& key, const DocumentValue& value);
    // Whether the library lists the entry.
    static bool decodeDocumentLibraryVisibility(const QString& key, const DocumentFields& entry);
    // A text copy the server derived from another file of the subject.
    static bool isDerivedTextCopy(const QString& key, const DocumentFields& entry);
    // A timestamp, or internet date-time text without fractional seconds.
    static std::optional<QDateTime> readDate(const DocumentValue* value);
    // A number, a double cut toward zero; texts give nothing.
    static std::optional<qint64> readInt(const DocumentValue* value);

private:
    QString uid_;
    const HostedServices* app_;
};

} // namespace sorvel
