#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"
#include "SorvelPlaces/Documents/DocumentsHomeRules.h"
#include "SorvelPlaces/Documents/DocumentsSheet.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QVBoxLayout;

namespace sorvel {

class Clock;
class DocumentsAddMaterialsCard;
class DocumentsAllSectionsRow;
class DocumentsHeader;
class DocumentsHomeModel;
class DocumentsScheduleUndoToast;
class OcclusionMadeNotice;
class SorvelLazyRowList;
class SorvelToastSlot;
class PendingGenerationsStore;
class PreferencesStore;
class ThemedText;
class UploadPreparationCard;
class UrlFetching;

// A subject's documents home, drawn from its model: the error line, the header (or the
// add-materials card), the upload card, the all-sections row, the PDFs with the set-aside ones
// apart, the study guides and the notes, in one column whose rows are made only as they scroll
// into view. A file row's Open and "…" and its context menu, a document row's open and Delete act
// through the model; the one sheet it names is shown over the window and its follow-up runs once
// it has gone; delete questions, the error alert and the undo toast follow the model too. It
// reads when it first shows, then what the change road says changed, and all on the Refresh key.
// Rows are keyed by their file or document and updated in place, and so is the header; a row that
// goes, or is turned off, while it holds the keyboard hands it on by the keyed list's rule (else to
// the header).
class DocumentsHomeView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onUploadPDF{};
        // Absent: the upload card's warm-up and plan links and the occlusion exits are off.
        SubjectSelectTab onSelectTab{};
        // Absent: no "Ask about this file".
        std::function<void(const SubjectChatFile&)> onAskAboutFile{};
        // The book maps' open chapters, the occlusion flow's remembered choices.
        std::shared_ptr<PreferencesStore> preferences{};
        PendingGenerationsStore* pendingStore = nullptr;
        // The occlusion flow's fetches of figure images; none fetches nothing.
        std::shared_ptr<UrlFetching> urlFetcher{};
    };

    // Takes the model.
    DocumentsHomeView(DocumentsHomeModel* model, Actions actions, QWidget* parent = nullptr);
    ~DocumentsHomeView() override;

    DocumentsHomeModel* model() const { return model_; }
    SorvelLazyRowList* rows() const { return rows_; }
    SorvelSheetHost* sheetHost() const;
    // Draws now what is waiting for the next turn of the event loop.
    void renderNow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FilesLoading {};
    struct AllSetAside {};
    struct SectionTitle {
        enum class Kind { setAside, guides, notes } kind;
    };
    struct ListNote {
        QString name;
        QString text;
    };
    // An index into shownFiles_: a row is made without a search of the file list.
    struct FileItem {
        qsizetype index = 0;
    };
    struct DocumentItem {
        QString documentId;
        bool guide = false;
    };
    // A study guide still being generated: its record in the session's store.
    struct PendingGuide {
        PendingGenerationRecord record;
    };
    using Item = std::variant<FilesLoading, AllSetAside, SectionTitle, ListNote, FileItem, DocumentItem, PendingGuide>;

    void modelChanged();
    void scheduleRender();
    void render();
    // Puts a header part made now in its place among those made before.
    void placeInHeader(QWidget* part);
    void renderHeader();
    void renderRows();
    QWidget* makeRow(qsizetype index);
    // What a file row shows, worked out once per row and render; `look` is all of it as one text,
    // and a made row is updated only when its look changed.
    struct FileRowState {
        DocumentsHomeRules::RowFacts facts;
        DocumentsFileMenu menu;
        QString summary;
        std::optional<QString> symbol;
        QString look;
    };
    FileRowState fileRowState(const SetFile& file) const;
    QWidget* fileRow(const SetFile& file);
    bool keepsRow(QWidget* row, qsizetype index);
    void updateFileRow(QWidget* row, const SetFile& file, const FileRowState& state);
    std::optional<SetFile> shownFile(const QString& id) const;
    std::optional<SetDocumentListItem> listedDocument(const QString& id) const;
    QWidget* fileAccessory(const SetFile& file, bool opens);
    void showFileMenu(const SetFile& file, const QPoint& globalPos);
    QWidget* documentRow(const SetDocumentListItem& document, bool guide);
    void updateDocumentRow(QWidget* row, const SetDocumentListItem& document);
    QWidget* sectionTitle(SectionTitle::Kind kind);
    void syncToast();
    void syncSheet();
    QWidget* sheetContent();
    QWidget* fileSheet(const SetFile& file);
    void syncQuestions();
    // Keeps the run of sheets' opener, or hands it the keyboard back between two sheets.
    void openerTakesTheKeyboard();

    DocumentsHomeModel* model_;
    Actions actions_;
    SorvelLazyRowList* rows_ = nullptr;
    QWidget* header_ = nullptr;
    QVBoxLayout* headerSlot_ = nullptr;
    // The header's parts, each made the first time it shows and kept.
    ThemedText* error_ = nullptr;
    DocumentsHeader* heading_ = nullptr;
    DocumentsAddMaterialsCard* addMaterials_ = nullptr;
    DocumentsAllSectionsRow* allSections_ = nullptr;
    std::optional<qint64> shownFileCount_;
    std::optional<qint64> shownSectionCount_;
    UploadPreparationCard* uploadCard_ = nullptr;
    DocumentsScheduleUndoToast* toast_ = nullptr;
    SorvelToastSlot* madeNotices_ = nullptr;
    // The notices the strip was given, while they live.
    QList<QPointer<OcclusionMadeNotice>> madeNoticesShown_;
    QList<Item> items_;
    QList<SetFile> shownFiles_;
    // The key of each shown file's row while it is not set aside ("file.<id>").
    QList<QString> fileKeys_;
    bool renderQueued_ = false;
    bool readOnce_ = false;
    QString shownSheetId_;
    QPointer<QWidget> sheetOpener_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheetHost_;
    SorvelHeldSheet fileQuestion_;
    SorvelHeldSheet documentQuestion_;
    SorvelHeldSheet alert_;
};

} // namespace sorvel
