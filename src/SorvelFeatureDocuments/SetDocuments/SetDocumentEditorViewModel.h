#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class RandomSource;

// The editor of one note or study guide: title, tags as one comma-separated line, and the body as
// plain text when plain text can hold it without loss (else read-only). Changes save by themselves
// 0.9 s after the last one (a new note is created by its first save), or at once on request; text
// typed while a request is out is sent by the same save right after it. Opening a study guide
// records one view.
//
// Lives on the GUI thread; `changed()` follows every change. Made shared: a pending delay or a
// running save keeps the model alive after its screen went, so the last edit still reaches the
// server; when the application quits a pending delay is cut short and its save sent at once.
class SetDocumentEditorViewModel : public QObject, public std::enable_shared_from_this<SetDocumentEditorViewModel> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds autosaveDelay{900};

    struct Input {
        DocumentsFeatureDependencies dependencies;
        QString setId;
        // None for a note not created yet.
        std::optional<QString> documentId;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
    };
    // Deleted on its thread's event loop once the last holder lets go.
    static std::shared_ptr<SetDocumentEditorViewModel> make(Input input);
    ~SetDocumentEditorViewModel() override;

    const QString& setId() const { return input_.setId; }
    const std::optional<QString>& documentId() const { return input_.documentId; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<SetDocument>& document() const { return document_; }
    bool isReadyToEdit() const { return isReadyToEdit_; }
    bool canEditBody() const { return canEditBody_; }
    const QString& title() const { return title_; }
    const QString& tagsText() const { return tagsText_; }
    const QString& bodyText() const { return bodyText_; }
    bool isSaving() const { return isSaving_; }
    const std::optional<QDateTime>& lastSavedAt() const { return lastSavedAt_; }

    // The screen's fields; they schedule nothing by themselves.
    void setTitle(const QString& title);
    void setTagsText(const QString& tagsText);
    void setBodyText(const QString& bodyText);

    // Loads once: again only after a failed load.
    void load();
    void scheduleAutosave();
    // Saves now; while a save runs it starts nothing (that save takes the newer text along).
    void saveNow();

    // Split at commas, each piece trimmed, empty pieces dropped; order and duplicates kept.
    static QList<QString> parseTags(const QString& text);
    // The body as plain text: from the rich-text JSON when it is an object, else the HTML stripped.
    static QString bodyTextOf(const SetDocument& document);
    // Plain text rebuilds the stored rich text exactly.
    static bool isPlainTextEditable(const SetDocument& document);

signals:
    void changed();

private:
    struct Snapshot {
        QString title;
        QList<QString> tags;
        QString body;
        bool operator==(const Snapshot&) const = default;
    };
    // The next request of a save, or why there is none.
    struct Request {
        enum class Kind { none, refused, create, update };
        Kind kind = Kind::none;
        Snapshot snapshot;
        CreateSetDocumentInput create;
        UpdateSetDocumentInput update;
    };

    explicit SetDocumentEditorViewModel(Input input);
    Snapshot snapshot() const;
    Request nextRequest() const;
    void runSaveStep();
    void endSave();
    void applySavedDocument(const SetDocument& saved, const Snapshot& sent);
    void recordStudyGuideViewIfNeeded(const SetDocument& document, std::function<void()> then);
    void holdWhileBusy();
    void flushForQuit();

    Input input_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<SetDocument> document_;
    bool isReadyToEdit_ = false;
    bool canEditBody_ = false;
    QString title_;
    QString tagsText_;
    QString bodyText_;
    bool isSaving_ = false;
    std::optional<QDateTime> lastSavedAt_;
    bool didRecordStudyGuideView_ = false;
    bool suppressAutosave_ = true;
    std::optional<Snapshot> lastPersisted_;
    TaskHandle autosave_;
    // The request on the wire of the running save.
    TaskHandle request_;
    // Held while a delay is pending or a save runs.
    std::shared_ptr<SetDocumentEditorViewModel> keepAlive_;
    TaskBag tasks_;
};

} // namespace sorvel
