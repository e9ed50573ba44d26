#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelPlaces/Documents/DocumentsHomeRules.h"
#include "SorvelPlaces/Documents/DocumentsSheet.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class DocumentsViewModel;
class RandomSource;
class SetFilesViewModel;
class UploadViewModel;
struct CoverageUnitsFile;

// The state of a subject's documents home and what the learner does there: its files and
// documents (two view models it owns), the imported-question counts and section units it loads
// beside them, the one sheet up and the step that waits for it to go, the reader and editor it
// opens, the two delete questions, the error alert's text and the schedule change that can be
// undone. GUI thread; the loads run on the worker pool. `changed()` follows every change.
class DocumentsHomeModel : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        DocumentsFeatureDependencies documents{};
        GenerationFeatureDependencies generation{};
        // The subject's shared upload model; its counts ask for reloads.
        std::shared_ptr<UploadViewModel> uploads{};
        QString setId{};
        // Without it: no sections, no section count.
        std::shared_ptr<SubjectPlanRepository> planRepository{};
        // A file can be asked about in a chat.
        bool asksAboutFiles = false;
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        // The device's zone: "Today" under a file, "Updated" under a document.
        QTimeZone deviceZone{};
    };

    explicit DocumentsHomeModel(Inputs inputs, QObject* parent = nullptr);
    ~DocumentsHomeModel() override;

    const Inputs& inputs() const { return inputs_; }
    SetFilesViewModel* files() const { return files_; }
    DocumentsViewModel* documents() const { return documents_; }

    // The lists the home draws, derived at each call.
    QList<SetDocumentListItem> studyGuides() const;
    QList<SetDocumentListItem> notes() const;
    // No PDF, a listing done and no upload under way: the add-materials card instead of the header.
    bool showsAddMaterials() const;
    DocumentsFileMenu fileMenu(const SetFile& file) const;
    DocumentsHomeRules::RowFacts rowFacts(const SetFile& file) const;
    std::optional<SetFileIngestStatus> status(const SetFile& file) const;

    // ---- loads ----
    // Files, documents, imported questions and section units at once; `done` once all four ended.
    void refreshAll(std::function<void()> done = {});
    // After an upload changed: files and section units only.
    void refreshFilesAndSections(std::function<void()> done = {});
    void loadImportedQuestions(std::function<void()> done = {});
    void loadSectionUnits(std::function<void()> done = {});
    const QMap<QString, qint64>& importedQuestions() const { return importedQuestions_; }
    const std::optional<QList<CoverageUnitsFile>>& sectionUnits() const { return sectionUnits_; }
    std::optional<qint64> sectionCount() const { return sectionCount_; }

    // ---- the sheet ----
    const std::optional<DocumentsSheet>& sheet() const { return sheet_; }
    void setSheet(std::optional<DocumentsSheet> sheet);
    // Closes the sheet; `then` runs once it has gone (replacing a step stored before).
    void leaveSheetThen(std::function<void()> then);
    // The sheet has gone, by any way: the stored step runs, once.
    void sheetDismissed();
    // The file shown by the file sheet: the latest listed copy, else the sheet's own.
    SetFile latestCopy(const SetFile& file) const;

    // ---- what the home opens ----
    const std::optional<SetFile>& openPdf() const { return openPdf_; }
    void setOpenPdf(std::optional<SetFile> file);
    // 0-based; dropped whenever the reader closes.
    std::optional<qint64> openPdfPage() const { return openPdfPage_; }
    void openPdfAt(const SetFile& file, qint64 pageIndex);
    const std::optional<SetDocumentListItem>& openDocument() const { return openDocument_; }
    void setOpenDocument(std::optional<SetDocumentListItem> document);
    bool showsNewNote() const { return showsNewNote_; }
    void setShowsNewNote(bool shows);
    // The reader asked for an upload; the home runs it when it comes on screen again.
    bool uploadAfterPop() const { return uploadAfterPop_; }
    void closeReaderForUpload();
    // True (once) when the home came back with an upload waiting.
    bool takeUploadAfterPop();

    // ---- deletes ----
    const std::optional<SetFile>& fileToDelete() const { return fileToDelete_; }
    // A file the repository refuses to delete is not asked about: its refusal is the action error.
    void setFileToDelete(std::optional<SetFile> file);
    const std::optional<SetDocumentListItem>& documentToDelete() const { return documentToDelete_; }
    void setDocumentToDelete(std::optional<SetDocumentListItem> document);
    void deleteFile(const SetFile& file, std::function<void()> done = {});
    void deleteDocument(const SetDocumentListItem& document, std::function<void()> done = {});

    // ---- the error alert ----
    const std::optional<QString>& actionError() const { return actionError_; }
    void clearActionError();

    // ---- schedules ----
    void applyScheduleAction(const SetFile& file, const DocumentsScheduleAction& action);
    void pickScheduleDate(DocumentsScheduleDatePick pick, const SetFile& file, const QString& dayKey);
    void setFinishBy(const SetFile& file, const QString& dayKey);
    void editFileSource(const SetFile& file, const SetFileSourceEdit& edit);
    const std::optional<DocumentsScheduleUndo>& scheduleUndo() const { return scheduleUndo_; }
    bool isSendingUndo(const DocumentsScheduleUndo& undo) const { return sendingUndo_ == undo.id; }
    void undoScheduleChange(const DocumentsScheduleUndo& undo);
    void expireScheduleUndo(const DocumentsScheduleUndo& undo);

signals:
    void changed();

private:
    void sendScheduleChange(const SetFile& file, const SetFileSchedulePatch& patch,
                            const std::optional<DocumentsScheduleUndo>& undoing, const std::optional<QString>& message,
                            const std::optional<SetFileSchedulePatch>& inverse);
    void filesChanged();
    void uploadsChanged();
    void updateSectionCount();

    Inputs inputs_;
    SetFilesViewModel* files_;
    DocumentsViewModel* documents_;

    std::optional<DocumentsSheet> sheet_;
    std::function<void()> afterSheet_;
    std::optional<SetFile> openPdf_;
    std::optional<qint64> openPdfPage_;
    bool uploadAfterPop_ = false;
    std::optional<SetDocumentListItem> openDocument_;
    bool showsNewNote_ = false;
    std::optional<SetFile> fileToDelete_;
    std::optional<SetDocumentListItem> documentToDelete_;
    std::optional<QString> actionError_;
    QMap<QString, qint64> importedQuestions_;
    std::optional<QList<CoverageUnitsFile>> sectionUnits_;
    std::optional<qint64> sectionCount_;
    quint64 sectionReads_ = 0;
    std::optional<DocumentsScheduleUndo> scheduleUndo_;
    std::optional<QUuid> sendingUndo_;
    QList<QString> visibleIds_;
    std::optional<std::pair<int, int>> uploadCounts_;
    TaskBag tasks_;
};

} // namespace sorvel
