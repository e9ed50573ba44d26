#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// Platform services and subject actions as records of functions. The app shell makes the platform
// clients once per process and every bundle holds copies of the same functions; a platform without a
// service puts the ready-made do-nothing value in its place. Every function runs on the GUI thread.
namespace sorvel {

// Puts text on the system clipboard, replacing what was there; false when the clipboard refused it.
struct ClipboardClient {
    std::function<bool(const QString& text)> copyString{};
    // The same for a secret (recovery codes): marked so that clipboard histories and managers do not
    // keep it.
    std::function<bool(const QString& text)> copySecretString{};

    // Returns false for every text and touches nothing.
    static ClipboardClient noop();
};

// Keeps a local copy of a PDF the learner picked, under its content hash, so that the viewer opens
// it without downloading it. Unlike the other clients it copies a file: callers run it off the GUI
// thread.
class LocalDocumentStore {
public:
    using Store = std::function<void(const QUrl& sourceFile, const QString& fileHash,
                                     const std::optional<QString>& fileName)>;

    // Does nothing and never fails.
    static LocalDocumentStore noop() { return LocalDocumentStore(); }
    explicit LocalDocumentStore(Store store) : store_(std::move(store)) {}

    // The hash names the copy's file, so it must be a content hash (64 hexadecimal digits): any
    // other text is refused with SorvelError::validation before the platform store sees it. The
    // platform store's own error passes through unchanged.
    void storeLocalPdf(const QUrl& sourceFile, const QString& fileHash, const std::optional<QString>& fileName) const;

    // A SHA-256 in hexadecimal: exactly 64 digits 0-9, a-f or A-F.
    static bool isContentHash(QStringView text);

private:
    LocalDocumentStore() = default;
    Store store_;
};

// A live display of a narrated reading for platforms with a system activity display.
struct ReadingActivityClient {
    // The narration of a planned reading task has loaded.
    std::function<void(const QString& setId, const QString& taskId, const QString& taskTitle,
                       const std::optional<QString>& sourceTitle, std::chrono::milliseconds totalDuration)>
        startActivity{};
    // Progress of the narration; segment text and page are nothing when no segment is current.
    std::function<void(const QString& taskTitle, const std::optional<QString>& sourceTitle,
                       const std::optional<QString>& segmentText, std::optional<qint64> segmentPage,
                       std::chrono::milliseconds elapsed, std::chrono::milliseconds totalDuration, bool isPlaying,
                       bool flag)>
        updateActivity{};
    // The narration is torn down or the reading session goes away.
    std::function<void()> endActivity{};

    // All three do nothing.
    static ReadingActivityClient noop();
};

// Called on the GUI thread when an asynchronous action ends: no error on success.
using ActionCompletion = std::function<void(std::exception_ptr error)>;

// The actions of the open subject that its settings sheet and plan screens offer.
struct SubjectSettingsActions {
    // The subject's current title, shown on the sheet.
    QString subjectTitle{};
    // Renames the subject; a failure reaches the sheet through the completion.
    std::function<void(const QString& newTitle, ActionCompletion done)> rename{};
    // Deletes the subject.
    std::function<void(ActionCompletion done)> delete_{};
    // Why the subject cannot be deleted, when it cannot: told where the delete is chosen, in place
    // of the confirmation.
    std::function<std::optional<QString>()> deleteRefusal{};
    std::function<void()> onSheetDismissed{};
};

} // namespace sorvel
