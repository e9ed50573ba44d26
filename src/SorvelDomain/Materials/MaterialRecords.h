#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/JsonTree.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// What travels with an uploaded file and what a background upload reports while it runs, and the
// small records the uploads API answers with: the uploaded PDF, its outline and view URL, search hits.
namespace sorvel::json {
class CompactWriter;
} // namespace sorvel::json

namespace sorvel {

// What the uploader asks the server to do with a file once it has arrived. The background upload
// journal keeps it in this coding.
struct UploadIntent {
    struct SubjectSetup {
        QString requestId{};
        QString fileToken{};

        static SubjectSetup fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const SubjectSetup&) const = default;
    };
    enum class PlannerParticipation { included, excluded };
    enum class SourceKind { deck };

    // JSON text telling the server what to generate from the file.
    std::optional<QString> postUploadPlan{};
    std::optional<QString> requestId{};
    std::optional<SubjectSetup> subjectSetup{};
    std::optional<PlannerParticipation> plannerParticipation{};
    // Passed on to the server unchanged.
    std::optional<QString> documentKind{};
    std::optional<SourceKind> sourceKind{};

    // The intent of an onboarding upload: flashcards and a quiz from the first thirty pages.
    static UploadIntent onboardingPlan(const QString& requestId);

    // Absent fields are left out; a foreign planner participation or source kind fails. Read from a
    // tree's node too, and written straight (json::CompactWriter) with the same text: the upload
    // journal reads and writes it at every update.
    static UploadIntent fromJson(const json::Value& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const UploadIntent&) const = default;
};
SORVEL_ENUM_STRINGS(UploadIntent::PlannerParticipation, {UploadIntent::PlannerParticipation::included, "included"},
                    {UploadIntent::PlannerParticipation::excluded, "excluded"})
SORVEL_ENUM_STRINGS(UploadIntent::SourceKind, {UploadIntent::SourceKind::deck, "deck"})

enum class DurableUploadPhase { preparing, queued, transferring, finishing, accepted, blocked, cancelled };
SORVEL_ENUM_STRINGS(DurableUploadPhase, {DurableUploadPhase::preparing, "preparing"},
                    {DurableUploadPhase::queued, "queued"}, {DurableUploadPhase::transferring, "transferring"},
                    {DurableUploadPhase::finishing, "finishing"}, {DurableUploadPhase::accepted, "accepted"},
                    {DurableUploadPhase::blocked, "blocked"}, {DurableUploadPhase::cancelled, "cancelled"})

// What the learner can do about a blocked upload.
enum class DurableUploadRepair { signIn, freeStorage, replaceFile, retry };
SORVEL_ENUM_STRINGS(DurableUploadRepair, {DurableUploadRepair::signIn, "signIn"},
                    {DurableUploadRepair::freeStorage, "freeStorage"},
                    {DurableUploadRepair::replaceFile, "replaceFile"}, {DurableUploadRepair::retry, "retry"})

// The state of one background upload as the upload manager publishes it.
struct DurableUploadSnapshot {
    QUuid uploadId{};
    QString setId{};
    std::optional<QString> requestId{};
    QString fileName{};
    qint64 totalBytes = 0;
    qint64 confirmedBytes = 0;
    DurableUploadPhase phase = DurableUploadPhase::preparing;
    // When blocked: the sentence for the learner and what they can do.
    std::optional<QString> message{};
    std::optional<DurableUploadRepair> repair{};
    // From the server's receipt, once accepted.
    std::optional<QString> fileHash{};
    // The local staged copy, when one exists.
    std::optional<QString> sourceURL{};
    // Every part is with the background transfer service.
    bool handedOff = false;

    const QUuid& id() const { return uploadId; }
    // The share sent, at most 1; 0 for an empty or unknown size.
    double fraction() const;
    bool operator==(const DurableUploadSnapshot&) const = default;
};

// The file is not admitted to the background path; the caller sends it directly instead.
class DurableUploadNotAdmitted : public Error {
public:
    DurableUploadNotAdmitted();
};

// The reply of a PDF upload.
struct UploadedPdf {
    QString fileHash{};
    QString fileName{};

    static UploadedPdf fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UploadedPdf&) const = default;
};

// One entry of a PDF's outline; pages counted from 1.
struct PdfChapter {
    QString id{};
    std::optional<qint64> ordinal{};
    QString title{};
    std::optional<QList<QString>> headingPath{};
    qint64 startPage = 0;
    qint64 endPage = 0;
    // The server's names; stored, never interpreted.
    QString source{};
    std::optional<double> confidence{};
    std::optional<QDateTime> updatedAt{};

    static PdfChapter fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PdfChapter&) const = default;
};

struct PdfOutline {
    QList<PdfChapter> chapters{};

    static PdfOutline fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PdfOutline&) const = default;
};

// Where an uploaded PDF can be read: its signed URL with the storage path, expiry, fingerprint (the
// version of the file), file name (shown as the document's title) and media type. The server's
// values are stored, never interpreted.
struct PdfViewUrl {
    QString url{};
    std::optional<QString> storagePath{};
    std::optional<qint64> expiresAt{};
    std::optional<QString> fingerprint{};
    std::optional<QString> fileName{};
    std::optional<QString> contentType{};

    static PdfViewUrl fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PdfViewUrl&) const = default;
};

// One passage a search inside a file found. `pageIndices` count from 0, `pageStart`/`pageEnd` from 1.
struct SemanticSearchHit {
    QString id{};
    std::optional<QString> chapterId{};
    std::optional<QList<QString>> headingPath{};
    std::optional<QList<qint64>> pageIndices{};
    std::optional<qint64> pageStart{};
    std::optional<qint64> pageEnd{};
    std::optional<qint64> position{};
    QString text{};
    double score = 0;
    std::optional<double> vecScore{};
    std::optional<double> bm25Score{};

    static SemanticSearchHit fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SemanticSearchHit&) const = default;
};

// The reply of a search in one file.
struct UploadSemanticSearchResult {
    QList<SemanticSearchHit> hits{};
    std::optional<QString> status{};
    std::optional<QString> embeddingsStatus{};
    std::optional<QString> message{};

    // "building" in any letter case: the hits are not to be shown yet.
    bool isBuilding() const;

    static UploadSemanticSearchResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UploadSemanticSearchResult&) const = default;
};

size_t qHash(const UploadIntent& intent, size_t seed = 0);
size_t qHash(const UploadedPdf& pdf, size_t seed = 0);
size_t qHash(const PdfChapter& chapter, size_t seed = 0);
size_t qHash(const PdfOutline& outline, size_t seed = 0);
size_t qHash(const PdfViewUrl& url, size_t seed = 0);
size_t qHash(const SemanticSearchHit& hit, size_t seed = 0);
size_t qHash(const UploadSemanticSearchResult& result, size_t seed = 0);

} // namespace sorvel
