#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Materials and upload records that the upload ports hand on. Those without fields here are kept in their JSON
// form until they are modelled; they are passed through unchanged.
namespace sorvel {

// The reply of a PDF upload.
struct UploadedPdf {
    QString fileHash;
    QString fileName;

    bool operator==(const UploadedPdf&) const = default;
};

// What an upload is for (post-upload plan, request id, subject setup, planner participation,
// document kind, source kind).
struct UploadIntent {
    QJsonObject json;

    bool operator==(const UploadIntent&) const = default;
};

// A chapter of an uploaded PDF.
struct PdfChapter {
    QJsonObject json;

    bool operator==(const PdfChapter&) const = default;
};

// Where an uploaded PDF can be read: its signed URL with the storage path, expiry, fingerprint (the
// version of the file), file name (shown as the document's title) and media type. The server's
// values are stored, never interpreted.
struct PdfViewUrl {
    QString url;
    std::optional<QString> storagePath{};
    std::optional<qint64> expiresAt{};
    std::optional<QString> fingerprint{};
    std::optional<QString> fileName{};
    std::optional<QString> contentType{};

    static PdfViewUrl fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PdfViewUrl&) const = default;
};

// The reply of a semantic search in one file.
struct UploadSemanticSearchResult {
    QJsonObject json;

    bool operator==(const UploadSemanticSearchResult&) const = default;
};

// The state of one background upload.
struct DurableUploadSnapshot {
    QJsonObject json;

    bool operator==(const DurableUploadSnapshot&) const = default;
};

// The status of a PDF upload plan request.
struct PdfUploadPlanStatus {
    QJsonObject json;

    bool operator==(const PdfUploadPlanStatus&) const = default;
};

// The processing progress of an uploaded file.
struct UploadIngestProgress {
    QJsonObject json;

    bool operator==(const UploadIngestProgress&) const = default;
};

// The learning-objectives preview of an uploaded file.
struct UploadObjectivePreview {
    QJsonObject json;

    bool operator==(const UploadObjectivePreview&) const = default;
};

} // namespace sorvel
