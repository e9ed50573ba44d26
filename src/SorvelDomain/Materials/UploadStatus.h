#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// What the server reports while it prepares an uploaded file: how far processing has got, the
// status of the study tools requested with the upload, and the learning objectives written so far.
// The client only reads these.
namespace sorvel {

struct UploadIngestProgress {
    enum class SearchState { queued, building, saving, ready, failed };

    // The server's words, kept as written ("failed", "ready" ...; "ocr", "indexing" ...).
    std::optional<QString> indexStatus{};
    std::optional<QString> stage{};
    std::optional<qint64> pagesOcrDone{};
    std::optional<qint64> pagesTotal{};
    std::optional<qint64> chapterCount{};
    std::optional<QDateTime> updatedAt{};
    // Newest last.
    QList<QString> recentHeadings{};
    std::optional<qint64> structurePagesDone{};
    std::optional<qint64> structurePagesTotal{};
    std::optional<qint64> sectionsFound{};
    std::optional<SearchState> searchState{};
    std::optional<qint64> searchPassagesDone{};
    std::optional<qint64> searchPassagesTotal{};

    // The fields as given, a negative count left absent.
    static UploadIngestProgress make(UploadIngestProgress fields);

    // Every field is read on its own and one that cannot be read is left absent; only a value that
    // is no object fails. The counts sit inside "ingestProgress", "status" beside it, and
    // "chapterCount" is taken from beside it when readable there, else from inside.
    static UploadIngestProgress fromJson(const QJsonValue& value);
    bool operator==(const UploadIngestProgress&) const = default;
};
SORVEL_ENUM_STRINGS(UploadIngestProgress::SearchState, {UploadIngestProgress::SearchState::queued, "queued"},
                    {UploadIngestProgress::SearchState::building, "building"},
                    {UploadIngestProgress::SearchState::saving, "saving"},
                    {UploadIngestProgress::SearchState::ready, "ready"},
                    {UploadIngestProgress::SearchState::failed, "failed"})

// The server's account of the study tools one upload asked for. Status words are compared exactly.
struct PdfUploadPlanStatus {
    struct Tool {
        struct Result {
            std::optional<QString> runId{};

            static Result fromJson(const QJsonValue& value);
            QJsonValue toJson() const;
            bool operator==(const Result&) const = default;
        };
        std::optional<bool> enabled{};
        std::optional<QString> status{};
        std::optional<QString> runStatus{};
        std::optional<QString> runError{};
        std::optional<QString> error{};
        std::optional<Result> result{};

        static Tool fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Tool&) const = default;
    };
    struct FailedTool {
        // "flashcards", "quiz", "studyGuide" or "imageOcclusion".
        QString key{};
        QString label{};
        bool operator==(const FailedTool&) const = default;
    };

    std::optional<QString> requestId{};
    std::optional<QString> fileHash{};
    std::optional<QString> status{};
    std::optional<QString> failureReason{};
    std::optional<Tool> flashcards{};
    std::optional<Tool> quiz{};
    std::optional<Tool> studyGuide{};
    std::optional<Tool> imageOcclusion{};
    std::optional<QString> fileName{};

    // Labels of the tools switched on and still being made, in the order flashcards, quiz, study
    // guide (the figure selection is never listed).
    QList<QString> pendingToolLabels() const;
    // Why the first failed tool, or else the request, failed.
    std::optional<QString> failureMessage() const;
    QList<FailedTool> failedTools() const;
    // The request for that file is complete with every tool in place.
    bool isReady(const QString& fileHash, const QString& requestId) const;

    // Missing and null keys are absent; a value of the wrong type fails the whole record.
    static PdfUploadPlanStatus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PdfUploadPlanStatus&) const = default;
};

// The learning objectives the server has written for an uploaded file so far.
struct UploadObjectivePreview {
    enum class State { processing, finalizing, ready, empty, blocked };
    struct Section {
        enum class Status { processing, ready, empty, blocked };
        struct Objective {
            QString text{};

            static Objective fromJson(const QJsonValue& value);
            QJsonValue toJson() const;
            bool operator==(const Objective&) const = default;
        };
        QString id{};
        QString title{};
        qint64 startPage = 0;
        qint64 endPage = 0;
        Status status = Status::processing;
        QList<Objective> objectives{};

        static Section fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Section&) const = default;
    };

    QString fileHash{};
    std::optional<QString> compilationInputId{};
    std::optional<QString> publishedRevisionId{};
    State state = State::processing;
    // As received.
    QList<Section> sections{};

    // By first page, then last page; sections alike in both keep their order.
    QList<Section> sortedSections() const;
    // Sections in any status but processing.
    qint64 processedSectionCount() const;
    // Objectives of the ready sections.
    qint64 readyObjectiveCount() const;
    bool isPublished() const;

    static UploadObjectivePreview fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UploadObjectivePreview&) const = default;
};
SORVEL_ENUM_STRINGS(UploadObjectivePreview::State, {UploadObjectivePreview::State::processing, "processing"},
                    {UploadObjectivePreview::State::finalizing, "finalizing"},
                    {UploadObjectivePreview::State::ready, "ready"}, {UploadObjectivePreview::State::empty, "empty"},
                    {UploadObjectivePreview::State::blocked, "blocked"})
SORVEL_ENUM_STRINGS(UploadObjectivePreview::Section::Status,
                    {UploadObjectivePreview::Section::Status::processing, "processing"},
                    {UploadObjectivePreview::Section::Status::ready, "ready"},
                    {UploadObjectivePreview::Section::Status::empty, "empty"},
                    {UploadObjectivePreview::Section::Status::blocked, "blocked"})

size_t qHash(const UploadIngestProgress& progress, size_t seed = 0);
size_t qHash(const PdfUploadPlanStatus::Tool::Result& result, size_t seed = 0);
size_t qHash(const PdfUploadPlanStatus::Tool& tool, size_t seed = 0);
size_t qHash(const UploadObjectivePreview::Section::Objective& objective, size_t seed = 0);
size_t qHash(const UploadObjectivePreview::Section& section, size_t seed = 0);
size_t qHash(const PdfUploadPlanStatus& status, size_t seed = 0);
size_t qHash(const UploadObjectivePreview& preview, size_t seed = 0);

} // namespace sorvel
