/*
 * Draws a subject's documents home from DocumentsHomeModel and sends the learner's actions back to
 * it. A model change queues one render of header and rows, and brings the toast, sheet and
 * questions into line at once. Rows are made on demand from items_, whose file entries are
 * positions in shownFiles_, so renderRows refreshes both before it hands the keys to the list. Row
 * handlers keep an id and look the file or document up when used, because a kept row can outlive
 * the lists it was made from. Sheets come one at a time: when one has gone, syncSheet runs again
 * and presents what the model wants by then.
 */
#include "SorvelPlaces/Documents/DocumentsHomeView.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/DocumentsViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionMadeNotice.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListView.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationCard.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "SorvelPlaces/Documents/DocumentsFileSheet.h"
#include "SorvelPlaces/Documents/DocumentsHeaderCards.h"
#include "SorvelPlaces/Documents/DocumentsHomeModel.h"
#include "SorvelPlaces/Documents/DocumentsScheduleControls.h"
#include "SorvelPlaces/Documents/DocumentsScheduleDateSheet.h"
#include "SorvelPlaces/Documents/DocumentsScheduleUndoToast.h"
#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelPlaces/Documents/DocumentsSectionsSheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetItem>

namespace sorvel {

namespace {

// The upload card stays shown while it has nothing to show (it follows uploads started elsewhere
// only while shown); standing empty, it takes no spacing of the header's, so no band is left.
class TakesNoRoomWhileBlank : public QWidgetItem {
public:
    using QWidgetItem::QWidgetItem;
    // The base test covers a hidden card, the size hint a card that is shown but asks for no
    // height. A box layout leaves out an item that reports itself empty, together with the spacing
    // around it.
    bool isEmpty() const override { return QWidgetItem::isEmpty() || widget()->sizeHint().height() <= 0; }
};

// A file row remembers its place in the shown list, its file and what it showed, so a render
// updates only what changed.
const char* const fileIndexProperty = "documents.fileIndex";
// Holds the text fileRowState builds; keepsRow compares it to tell whether the row needs any
// update.
const char* const fileLookProperty = "documents.fileLook";
const char* const fileIdProperty = "documents.fileId";

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString homeTr(const char* text, const char* comment = nullptr) { return QCoreApplication::translate("Documents", text, comment); }

// A row whose file is being deleted shows faded; its effect is made the first time (most rows never
// need one, and every row is made as it scrolls in).
void fadeWhileDeleting(QWidget* group, bool deleting)
{
    // The effect set below belongs to the group, so it is found again here on later calls. It is
    // switched off rather than removed once a deletion ends, and a second deletion reuses it.
    auto* faded = qobject_cast<QGraphicsOpacityEffect*>(group->graphicsEffect());
    if (!faded && !deleting)
        return;
    if (!faded) {
        faded = new QGraphicsOpacityEffect(group);
        faded->setOpacity(0.5);
        group->setGraphicsEffect(faded);
    }
    faded->setEnabled(deleting);
}

ThemedText* footnote(const QString& text, ThemeColor color)
{
    auto* line = new ThemedText(text, [] { return T::footnote().font(); }, std::move(color));
    return line;
}

// A row of the column with the home's side margins and the gap under it.
QWidget* padded(QWidget* content, int top = 0, int bottom = 8)
{
    // This box, not the content, is what the list gets as its row. That is why the update methods
    // search it with findChild, and why the row properties are set on it.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, bottom);
    layout->addWidget(content);
    return box;
}

// A sheet's content in a peek sheet that fills it and offers the close control.
SorvelPeekSheet* peek(const QString& title, QWidget* content)
{
    // sizePolicy() returns a copy, so the changed policy has to be set back. Only the vertical
    // stretch differs; the content keeps the rest of its own policy.
    QSizePolicy fills = content->sizePolicy();
    fills.setVerticalStretch(1);
    content->setSizePolicy(fills);
    auto* sheet = new SorvelPeekSheet(title, std::nullopt, content);
    sheet->requestDetent(SorvelPeekSheet::Detent::large);
    // expandedTo takes the larger value in each direction: a sheet with a minimum of 600 by 300
    // ends up with 600 by 480.
    sheet->setMinimumSize(QSize(560, 480).expandedTo(sheet->minimumSize()));
    return sheet;
}

// What a file row shows, as one text: a made row is kept while its file shows the same.
QString rowLook(const QString& summary, const std::optional<QString>& symbol, bool deleting, bool opens)
{
    // The separator keeps neighbouring fields from running together, so two different rows don't
    // give one text. A file that opens, with "12 pages" and the doc.text symbol, gives those two
    // fields and then "-o"; while it is being deleted, with the button off, the symbol field is
    // empty and the end is "d-".
    return summary + QChar(0x1f) + symbol.value_or(QString()) + QChar(0x1f) + QChar(deleting ? u'd' : u'-') +
           QChar(opens ? u'o' : u'-');
}

QAction* addEntry(QMenu* menu, const QString& symbol, const QString& title, const QString& name, std::function<void()> run)
{
    QAction* action = menu->addAction(IconProvider::icon(symbol), title);
    action->setObjectName(name);
    // The menu is the connection's context, so the connection ends with the menu. The callers'
    // steps hold the model in a QPointer and test it, since a menu may still be up when the model
    // goes.
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

} // namespace

DocumentsHomeView::DocumentsHomeView(DocumentsHomeModel* model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("documents.home"));
    // The home takes the model over as its child, so the model lives until the base class deletes
    // the children. The destructor depends on this order.
    model_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rows_ = new SorvelLazyRowList;
    rows_->setObjectName(QStringLiteral("documents.root"));
    header_ = new QWidget;
    headerSlot_ = new QVBoxLayout(header_);
    headerSlot_->setContentsMargins(0, 0, 0, 8);
    headerSlot_->setSpacing(24);
    rows_->setHeader(header_);
    // The upload card and the header grow as they fill in; the rows move down with them.
    header_->installEventFilter(this);
    layout->addWidget(rows_, 1);

    // Read when first shown, then again only for what changed, once for the changes a turn or a
    // hidden spell brought: a note written, edited or deleted anywhere (its editor saves as the
    // learner types) reads the notes, files uploaded, prepared or planned the files, read
    // sections their units, and a quiz made the imported questions.
    using Area = SorvelDomainEvent::Area;
    // An area must be named in the areasOf mask and also be tested in the callback; named in one
    // place only, it reloads nothing.
    new ChangeFollower(
        this, model_->inputs().documents.events,
        ChangeFollower::areasOf(SorvelDomainEvent::Areas(Area::notes) | Area::documents | Area::planSettings | Area::sections
                                    | Area::quizzes,
                                model_->inputs().setId),
        [this](SorvelDomainEvent::Areas touched) {
            if (touched & Area::notes)
                model_->documents()->load();
            // Area::documents passes this test and the next one, so a newly uploaded file reloads
            // both the files and the section units, while a change of plan settings reloads the
            // files alone.
            if (touched & (SorvelDomainEvent::Areas(Area::documents) | Area::planSettings))
                model_->files()->load();
            if (touched & (SorvelDomainEvent::Areas(Area::documents) | Area::sections))
                model_->loadSectionUnits();
            if (touched & Area::quizzes)
                model_->loadImportedQuestions();
        });

    UploadPreparationCard::Inputs card{.viewModel = model_->inputs().uploads};
    // The callbacks take their own copy of onSelectTab and so need nothing from the home. Without
    // it they stay empty.
    if (actions_.onSelectTab) {
        card.onStartWarmup = [select = actions_.onSelectTab](const QString& quizId) {
            SubjectTabPayload payload;
            payload.quizId = quizId;
            select(SubjectTab::quizzes, payload);
        };
        card.onOpenPlan = [select = actions_.onSelectTab] { select(SubjectTab::home, std::nullopt); };
    }
    if (card.viewModel) {
        // The card gets header_ as its parent here because addItem, unlike addWidget, does not
        // reparent the widget inside the item.
        uploadCard_ = new UploadPreparationCard(std::move(card), header_);
        headerSlot_->addItem(new TakesNoRoomWhileBlank(uploadCard_));
    }
    // With no row left, the keyboard goes to the header's first control; so it does from a part of
    // the header that goes with it (the empty state's Upload as the first file comes, an error
    // line's), which another part of the header takes the place of.
    rows_->setEmptyStop(header_);
    KeyboardConventions::setSuccessor(header_, [this] { return KeyboardConventions::firstTabStop(header_); });

    const QPointer<DocumentsHomeView> self(this);
    // Both callbacks take the undo from the toast rather than from the model, so they act on the
    // change the toast stands for. They test for a home that has gone and for a toast that holds
    // no undo.
    toast_ = new DocumentsScheduleUndoToast({
        .clock = model_->inputs().clock,
        .onUndo = [self] {
            if (self && self->toast_->undo())
                self->model_->undoScheduleChange(*self->toast_->undo());
        },
        .onExpire = [self] {
            if (self && self->toast_->undo())
                self->model_->expireScheduleUndo(*self->toast_->undo());
        },
    });
    layout->addWidget(toast_);
    // What a figure run's "Make and leave" made: a strip shown while it says so.
    madeNotices_ = new SorvelToastSlot;
    madeNotices_->setObjectName(QStringLiteral("documents.madeNotices"));
    madeNotices_->setMargins(QMargins(16, 0, 16, 6));
    madeNotices_->hide();
    layout->addWidget(madeNotices_);
    // A model change can concern rows, toast, sheet and questions, so it goes through
    // modelChanged. The pending store's records are drawn only in the study guide rows, so a
    // change there needs no more than a render.
    connect(model_, &DocumentsHomeModel::changed, this, &DocumentsHomeView::modelChanged);
    if (actions_.pendingStore)
        connect(actions_.pendingStore, &PendingGenerationsStore::recordsChanged, this, &DocumentsHomeView::scheduleRender);
    // Called directly, so the header and rows are there before the home is first shown. A sheet
    // the model already wants waits for showEvent.
    render();
}

// The model is a child of this widget and is deleted by the base class, after this body has run
// and the members are gone. Without the disconnect, a signal it sends on its way out could reach
// modelChanged on a half-destroyed home.
DocumentsHomeView::~DocumentsHomeView()
{
    disconnect(model_, nullptr, this, nullptr);
}

SorvelSheetHost* DocumentsHomeView::sheetHost() const { return sheetHost_.get(); }

void DocumentsHomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Paired with surfaceDidDisappear in hideEvent, so each show of the home is matched by a hide
    // for the uploads.
    if (const auto& uploads = model_->inputs().uploads)
        uploads->surfaceDidAppear();
    // exchange sets the flag and returns its old value, so the full refresh runs on the first show
    // only. After that, the ChangeFollower brings in what changed.
    if (!std::exchange(readOnce_, true))
        model_->refreshAll();
    // An upload asked for in the reader waits for the home to be back, and for the switch that
    // brought it back to end.
    if (model_->takeUploadAfterPop() && actions_.onUploadPDF)
        QMetaObject::invokeMethod(this, [upload = actions_.onUploadPDF] { upload(); }, Qt::QueuedConnection);
    // syncSheet presents nothing while the home is hidden, so a sheet set in the meantime is
    // picked up here.
    syncSheet();
}

void DocumentsHomeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (const auto& uploads = model_->inputs().uploads)
        uploads->surfaceDidDisappear();
}

void DocumentsHomeView::keyPressEvent(QKeyEvent* event)
{
    // Returning without the base call leaves the event accepted, so no parent handles the refresh
    // key a second time. Other keys take the usual way.
    if (event->matches(QKeySequence::Refresh)) {
        model_->refreshAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DocumentsHomeView::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the rows are laid out after this event has been dealt with and not in the middle
    // of it. The event is only watched: it still goes on to the header.
    if (watched == header_ && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(rows_, &SorvelLazyRowList::relayout, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void DocumentsHomeView::modelChanged()
{
    // Only the drawing is put off; the other three follow the model at once. syncSheet runs before
    // syncQuestions because a delete question waits while a sheet is up, and a sheet presented
    // here must already count.
    scheduleRender();
    syncToast();
    syncSheet();
    syncQuestions();
}

// A click in a row may change the model; the rows are rebuilt after that click has returned.
void DocumentsHomeView::scheduleRender()
{
    // Several changes in one turn share one render: the first sets the flag and queues the call,
    // and the others return here.
    if (renderQueued_)
        return;
    renderQueued_ = true;
    QMetaObject::invokeMethod(this, &DocumentsHomeView::render, Qt::QueuedConnection);
}

void DocumentsHomeView::renderNow()
{
    // Brings a waiting render forward and does nothing when none is waiting. The call already
    // queued still arrives later and renders once more from the same model.
    if (renderQueued_)
        render();
}

void DocumentsHomeView::render()
{
    // Cleared before the drawing starts, so a change that comes in while rendering can queue
    // another render instead of being taken for this one.
    renderQueued_ = false;
    renderHeader();
    renderRows();
}

void DocumentsHomeView::placeInHeader(QWidget* part)
{
    // In the header's order among the parts made so far.
    const QWidget* const order[] = {error_, heading_, uploadCard_, addMaterials_, allSections_};
    // Counts the parts that come before this one and are already in the layout. With the error
    // line and the upload card in place, a new heading counts the error line, stops at itself and
    // goes in at 1, which moves the card to 2. Parts not made yet are null and count for nothing.
    int at = 0;
    for (const QWidget* each : order) {
        if (each == part)
            break;
        if (each && headerSlot_->indexOf(each) >= 0)
            ++at;
    }
    headerSlot_->insertWidget(at, part);
}

void DocumentsHomeView::renderHeader()
{
    const SetFilesViewModel& files = *model_->files();
    // One line serves both lists, and an error of the files hides one of the documents until it is
    // cleared.
    const std::optional<QString> error = files.errorMessage() ? files.errorMessage() : model_->documents()->errorMessage();
    const qsizetype visible = files.visibleFiles().size();
    const bool empty = model_->showsAddMaterials();
    // The row for all sections needs a repository to read them from and at least one visible file.
    const bool sections = model_->inputs().planRepository && visible > 0;
    // Each part is made the first time it shows and changed in place from then on; the rows below
    // are laid out at once when a part came or went, or its text changed.
    bool changed = false;
    // isHidden() equal to shown means the part is in the wrong state: hidden but wanted, or the
    // reverse. isVisible() would not do, because it is false for every part while the home itself
    // is off screen. A part that was never made is passed over.
    const auto show = [&](QWidget* part, bool shown) {
        if (part && part->isHidden() == shown) {
            part->setVisible(shown);
            changed = true;
        }
    };
    const auto made = [this](auto*& part, bool wanted, const auto& make) {
        // The member is assigned before placeInHeader runs, since that method finds the part by
        // comparing it with the members. It starts hidden, so the show() that follows sees a
        // difference and marks the header as changed.
        if (wanted && !part) {
            part = make();
            part->hide();
            placeInHeader(part);
        }
    };
    made(error_, error.has_value(), [] {
        auto* line = footnote(QString(), C::destructive());
        line->setObjectName(QStringLiteral("documents.error"));
        return line;
    });
    // When the error clears, the line is hidden and keeps its old text; the text is compared again
    // once there is a new error.
    if (error && error_->text() != *error) {
        error_->setText(*error);
        changed = true;
    }
    show(error_, error.has_value());
    made(heading_, !empty, [this] { return new DocumentsHeader(std::nullopt, actions_.onUploadPDF); });
    // No visible file means no count at all, not a 0. The heading is made without a count, and a
    // count that differs from the last one given is set in the same pass.
    const std::optional<qint64> count = visible > 0 ? std::optional<qint64>(visible) : std::nullopt;
    if (heading_ && count != shownFileCount_) {
        heading_->setFileCount(count);
        shownFileCount_ = count;
        changed = true;
    }
    show(heading_, !empty);
    made(addMaterials_, empty, [this] { return new DocumentsAddMaterialsCard(actions_.onUploadPDF); });
    show(addMaterials_, empty);
    made(allSections_, sections, [this] {
        const QPointer<DocumentsHomeModel> model(model_);
        return new DocumentsAllSectionsRow(std::nullopt, [model] {
            if (model)
                model->setSheet(DocumentsSheet::of(DocumentsSheet::Kind::allSections));
        });
    });
    // While the row isn't wanted, its count is left alone, so the hidden row and
    // shownSectionCount_ still agree when it comes back.
    const std::optional<qint64> sectionCount = sections ? model_->sectionCount() : std::nullopt;
    if (sections && sectionCount != shownSectionCount_) {
        allSections_->setSectionCount(sectionCount);
        shownSectionCount_ = sectionCount;
        changed = true;
    }
    show(allSections_, sections);
    if (!changed)
        return;
    // Settles the header's own layout first, so that relayout() places the rows under its new
    // height and not the old one.
    headerSlot_->activate();
    rows_->relayout();
}

void DocumentsHomeView::renderRows()
{
    items_.clear();
    QList<QString> keys;
    // Keys and items_ grow in step, because the list later asks for a row by index and makeRow
    // reads items_ at that index. Add to both through here only.
    const auto add = [&](QString key, Item item) {
        keys.append(std::move(key));
        items_.append(std::move(item));
    };
    const SetFilesViewModel& files = *model_->files();
    // Rows point into this one list: a file is neither copied nor searched for per row. Its rows'
    // keys are made again only with a new list (thousands of texts at every render otherwise).
    if (QList<SetFile> visible = files.visibleFiles(); !visible.isSharedWith(shownFiles_) || fileKeys_.size() != visible.size()) {
        // isSharedWith asks whether both lists hold the very same data, so an unchanged list is
        // recognised without comparing files. Keeping the copy in shownFiles_ is what makes this
        // work: the data stays alive here, and a change elsewhere detaches into a new list.
        shownFiles_ = std::move(visible);
        fileKeys_.clear();
        fileKeys_.reserve(shownFiles_.size());
        for (const SetFile& file : std::as_const(shownFiles_))
            fileKeys_.append(QStringLiteral("file.") + file.id);
    }
    // The 16 are spare room for titles and single lines. It is no limit: the lists still grow when
    // there are many notes or guides.
    keys.reserve(shownFiles_.size() + 16);
    items_.reserve(shownFiles_.size() + 16);
    QList<qsizetype> active;
    QList<qsizetype> aside;
    // Any calendar state puts a file in the set-aside group. Both groups hold positions in
    // shownFiles_ and keep its order.
    for (qsizetype i = 0; i < shownFiles_.size(); ++i)
        (files.calendarState(shownFiles_.at(i)) ? aside : active).append(i);
    // The loading line shows only while there is no file to show, so a refresh leaves the rows in
    // place. With no files and no loading, nothing is added here.
    if (files.isLoading() && shownFiles_.isEmpty()) {
        add(QStringLiteral("files.loading"), FilesLoading{});
    } else if (!shownFiles_.isEmpty()) {
        for (qsizetype i : active)
            add(fileKeys_.at(i), FileItem{i});
        if (active.isEmpty())
            add(QStringLiteral("files.allAside"), AllSetAside{});
    }
    // Set-aside files get the prefix "aside." instead of "file.", so a file that changes group
    // also changes key and counts as another row. With files a, b and c, and b set aside, the keys
    // run file.a, file.c, title.aside, aside.b.
    if (!aside.isEmpty()) {
        add(QStringLiteral("title.aside"), SectionTitle{SectionTitle::Kind::setAside});
        for (qsizetype i : aside)
            add(QStringLiteral("aside.") + shownFiles_.at(i).id, FileItem{i});
    }
    // Only a first load shows its line: a refresh leaves the notes and guides in place.
    const bool documentsLoading = model_->documents()->isLoading() && !model_->documents()->hasLoaded();
    const auto documentList = [&](SectionTitle::Kind kind, const QList<SetDocumentListItem>& list, const QString& prefix,
                                  const char* loading, const char* none) {
        add(QStringLiteral("title.") + prefix, SectionTitle{kind});
        // A guide being generated shows from its start until its result or its error, above the guides.
        QList<PendingGenerationRecord> running;
        if (kind == SectionTitle::Kind::guides && actions_.pendingStore)
            running = actions_.pendingStore->records(model_->inputs().setId, PendingGenerationKind::studyGuide);
        // An error adds ".failed" to the key. keepsRow keeps a pending row without updating it, so
        // only a new key gets the failed state drawn.
        for (const PendingGenerationRecord& record : std::as_const(running))
            add(prefix + QStringLiteral(".pending.") + record.id + (record.error ? QStringLiteral(".failed") : QString()),
                PendingGuide{record});
        // The loading line may stand below running guides. The empty line needs both lists to be
        // empty, since a guide under way already fills the section.
        if (documentsLoading)
            add(prefix + QStringLiteral(".loading"), ListNote{prefix + QStringLiteral(".loading"), homeTr(loading)});
        else if (list.isEmpty() && running.isEmpty())
            add(prefix + QStringLiteral(".empty"), ListNote{prefix + QStringLiteral(".empty"), homeTr(none)});
        else
            for (const SetDocumentListItem& item : list)
                add(prefix + QLatin1Char('.') + item.id, DocumentItem{item.id, kind == SectionTitle::Kind::guides});
    };
    documentList(SectionTitle::Kind::guides, model_->studyGuides(), QStringLiteral("guides"), "Loading guides...",
                 "No study guides yet.");
    documentList(SectionTitle::Kind::notes, model_->notes(), QStringLiteral("notes"), "Loading notes...", "No notes yet.");
    // Comes last, because both callbacks read items_ and shownFiles_ by index, so these must be
    // complete and match the keys when the list starts to ask.
    rows_->setRows(
        keys, [this](qsizetype index) { return makeRow(index); },
        [this](QWidget* row, qsizetype index) { return keepsRow(row, index); });
}

QWidget* DocumentsHomeView::makeRow(qsizetype index)
{
    const Item& item = items_.at(index);
    if (std::holds_alternative<FilesLoading>(item)) {
        auto* line = footnote(homeTr("Loading files..."), C::textSecondary());
        line->setObjectName(QStringLiteral("documents.files.loading"));
        return padded(line);
    }
    if (std::holds_alternative<AllSetAside>(item)) {
        auto* line = footnote(homeTr("Every PDF is set aside."), C::textSecondary());
        line->setObjectName(QStringLiteral("documents.files.allSetAside"));
        return padded(line);
    }
    if (const auto* title = std::get_if<SectionTitle>(&item))
        return sectionTitle(title->kind);
    if (const auto* note = std::get_if<ListNote>(&item)) {
        auto* line = footnote(note->text, C::textSecondary());
        line->setObjectName(QStringLiteral("documents.") + note->name);
        return padded(line);
    }
    if (const auto* pending = std::get_if<PendingGuide>(&item))
        return padded(StudyGuidesListView::pendingRow(actions_.pendingStore, pending->record));
    // The position goes with the row as a property; keepsRow rewrites it when the file moves in
    // the list.
    if (const auto* file = std::get_if<FileItem>(&item)) {
        QWidget* row = fileRow(shownFiles_.at(file->index));
        row->setProperty(fileIndexProperty, file->index);
        return row;
    }
    // The other kinds of item have returned by now, so this must be a document. std::get throws on
    // anything else, which means a kind added to Item needs its own branch above.
    const auto& document = std::get<DocumentItem>(item);
    if (const auto listed = listedDocument(document.documentId))
        return documentRow(*listed, document.guide);
    // The item holds only an id. If the document has left the model's list since the last render,
    // an empty widget takes its place.
    return new QWidget;
}

QWidget* DocumentsHomeView::sectionTitle(SectionTitle::Kind kind)
{
    const QPointer<DocumentsHomeModel> model(model_);
    // Stays null for the set-aside title, which has no button.
    QWidget* trailing = nullptr;
    QString title;
    QString name;
    switch (kind) {
    case SectionTitle::Kind::setAside:
        title = homeTr("Set aside");
        name = QStringLiteral("documents.section.setAside");
        break;
    case SectionTitle::Kind::guides: {
        title = homeTr("Study guides");
        name = QStringLiteral("documents.section.guides");
        auto* generate = new SorvelButton(homeTr("Generate"), SorvelTextButtonStyle{});
        generate->setSymbol(QStringLiteral("sparkles"));
        generate->setObjectName(QStringLiteral("documents.guides.generate"));
        // The button only tells the model which sheet is wanted. Presenting it is left to
        // syncSheet, which also handles a sheet that is still up.
        connect(generate, &QAbstractButton::clicked, this, [model] {
            if (model)
                model->setSheet(DocumentsSheet::of(DocumentsSheet::Kind::studyGuide));
        });
        trailing = generate;
        break;
    }
    case SectionTitle::Kind::notes: {
        title = homeTr("Notes");
        name = QStringLiteral("documents.section.notes");
        auto* create = new SorvelButton(homeTr("New note"), SorvelTextButtonStyle{});
        create->setSymbol(QStringLiteral("square.and.pencil"));
        create->setObjectName(QStringLiteral("documents.notes.new"));
        connect(create, &QAbstractButton::clicked, this, [model] {
            if (model)
                model->setShowsNewNote(true);
        });
        trailing = create;
        break;
    }
    }
    auto* header = new SorvelSectionHeader(title, trailing);
    header->setObjectName(name);
    return padded(header, 16, 10);
}

DocumentsHomeView::FileRowState DocumentsHomeView::fileRowState(const SetFile& file) const
{
    // The facts and the menu are read once and kept together, so the row that gets drawn and the
    // look it is compared by come from the same state.
    FileRowState state{.facts = model_->rowFacts(file), .menu = model_->fileMenu(file)};
    state.summary = DocumentsHomeRules::summaryLine(file, state.facts);
    state.symbol = DocumentsHomeRules::iconSymbol(state.facts);
    // rowLook knows nothing of the title, so the file name is added here. Without it, a renamed
    // file would compare as unchanged and keep its old title.
    state.look = rowLook(state.summary, state.symbol, state.facts.deleting, state.menu.opens) + QChar(0x1f) + file.fileName;
    return state;
}

bool DocumentsHomeView::keepsRow(QWidget* row, qsizetype index)
{
    // A row whose key stays is kept and brought up to date in place, so the control holding the
    // keyboard stays and a refresh never swaps the row under the pointer for another one between a
    // press and its release. (The keys name the file or document, and the kind of row.)
    const Item& shown = items_.at(index);
    // Document rows have no stored look, so their title and date are set at each render. This is
    // the only case that returns false: the document is no longer listed and there is nothing to
    // update the row from.
    if (const auto* document = std::get_if<DocumentItem>(&shown)) {
        const auto listed = listedDocument(document->documentId);
        if (listed)
            updateDocumentRow(row, *listed);
        return listed.has_value();
    }
    // The loading line, the section titles and the notes show only what their keys name.
    const auto* item = std::get_if<FileItem>(&shown);
    if (!item)
        return true;
    const SetFile& file = shownFiles_.at(item->index);
    const FileRowState state = fileRowState(file);
    // The look alone isn't enough, since two files can show the same name, pages and day; the id
    // tells them apart.
    if (row->property(fileLookProperty).toString() != state.look || row->property(fileIdProperty).toString() != file.id)
        updateFileRow(row, file, state);
    // Written even when nothing else changed: after the file above it is removed, a row that looks
    // the same has moved from 5 to 4.
    row->setProperty(fileIndexProperty, item->index);
    return true;
}

QWidget* DocumentsHomeView::fileRow(const SetFile& file)
{
    const FileRowState state = fileRowState(file);
    const DocumentsHomeRules::RowFacts& facts = state.facts;
    const DocumentsFileMenu& menu = state.menu;
    const QString& summary = state.summary;
    const auto& symbol = state.symbol;
    std::optional<QString> meta;
    // The deletion text takes the place of the whole summary. An empty summary gives no second
    // line at all, rather than a blank one.
    if (facts.deleting)
        meta = homeTr("Deleting...");
    else if (!summary.isEmpty())
        meta = summary;
    // No symbol stands for a file being worked on or deleted, which is drawn as a progress icon.
    auto* row = new SorvelListRow({
        .icon = symbol ? SorvelRowIcon::symbol(*symbol) : SorvelRowIcon::progress(),
        .title = file.fileName,
        .meta = meta,
        .titleLineLimit = 1,
        .combinesText = true,
        .showsChevron = false,
        .identifier = QStringLiteral("documents.file.") + file.id,
        .trailing = fileAccessory(file, menu.opens),
    });
    auto* group = new SorvelRowGroup;
    group->addRow(row);
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the id is captured. The file is looked up when the menu is asked for, so the menu gets
    // its present state, and a file that has gone opens none.
    connect(group, &QWidget::customContextMenuRequested, this, [this, group, id = file.id](const QPoint& at) {
        if (const auto file = shownFile(id))
            showFileMenu(*file, group->mapToGlobal(at));
    });
    fadeWhileDeleting(group, facts.deleting);
    group->setEnabled(!facts.deleting);
    QWidget* shown = padded(group);
    // Set on the padded box because that is the widget keepsRow is given; on the row inside, they
    // would never be found.
    shown->setProperty(fileLookProperty, state.look);
    shown->setProperty(fileIdProperty, file.id);
    return shown;
}

void DocumentsHomeView::updateFileRow(QWidget* shown, const SetFile& file, const FileRowState& state)
{
    const DocumentsHomeRules::RowFacts& facts = state.facts;
    const QString& summary = state.summary;
    const auto& symbol = state.symbol;
    // Brings a kept row up to date without making it again, so a part of fileRow that follows the
    // file's state needs its counterpart here. A widget without the expected row and group is left
    // as it is.
    auto* row = shown->findChild<SorvelListRow*>();
    auto* group = shown->findChild<SorvelRowGroup*>();
    if (!row || !group)
        return;
    // A row turned off while it holds the keyboard: the list hands it on, unless the control
    // holding it waits to be on again.
    row->setTitle(file.fileName);
    row->setMeta(facts.deleting ? std::optional(homeTr("Deleting...")) : summary.isEmpty() ? std::nullopt : std::optional(summary));
    row->setIcon(symbol ? SorvelRowIcon::symbol(*symbol) : SorvelRowIcon::progress());
    // Picked by object name, because the "more" button beside it is a SorvelButton too and must
    // not follow menu.opens.
    for (auto* open : shown->findChildren<SorvelButton*>())
        if (open->objectName().startsWith(QLatin1String("documents.file.open.")))
            open->setEnabled(state.menu.opens);
    group->setEnabled(!facts.deleting);
    fadeWhileDeleting(group, facts.deleting);
    // Stored after the row has been changed, so the next render compares with what it now shows.
    shown->setProperty(fileLookProperty, state.look);
    shown->setProperty(fileIdProperty, file.id);
}

std::optional<SetFile> DocumentsHomeView::shownFile(const QString& id) const
{
    // Returns a copy, so a caller can go on to change the model even though that may replace
    // shownFiles_. An id that isn't shown gives none, and the handlers then do nothing.
    for (const SetFile& file : shownFiles_)
        if (file.id == id)
            return file;
    return std::nullopt;
}

std::optional<SetDocumentListItem> DocumentsHomeView::listedDocument(const QString& id) const
{
    // Searches the whole list of documents, guides and notes alike, so it reads the model as it is
    // now and not as it was at the last render.
    for (const SetDocumentListItem& listed : model_->documents()->documents())
        if (listed.id == id)
            return listed;
    return std::nullopt;
}

QWidget* DocumentsHomeView::fileAccessory(const SetFile& file, bool opens)
{
    const QPointer<DocumentsHomeModel> model(model_);
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* open = new SorvelButton(homeTr("Open", "Button on a file row that opens the file in the reader"),
                                  SorvelSecondaryButtonStyle{44});
    open->setObjectName(QStringLiteral("documents.file.open.") + file.id);
    open->setAccessibleName(homeTr("Open %1").arg(shownInSentence(file.fileName)));
    open->setEnabled(opens);
    // Looked up by id for the same reason as the row's menu: the file handed to the reader is the
    // current one, not the copy this button was made from.
    connect(open, &QAbstractButton::clicked, this, [this, id = file.id] {
        if (const auto file = shownFile(id))
            model_->setOpenPdf(*file);
    });
    layout->addWidget(open);
    // The button carries a symbol and no text, so the accessible name below is all a screen reader
    // has to tell one file's button from another's.
    auto* more = new SorvelButton(QString(), SorvelTextButtonStyle{});
    more->setSymbol(QStringLiteral("ellipsis"));
    more->setObjectName(QStringLiteral("documents.file.more.") + file.id);
    more->setAccessibleName(homeTr("More actions for %1").arg(shownInSentence(file.fileName)));
    more->setFixedSize(44, 44);
    // Off while its file is being deleted: a deletion refused gives the keyboard back to it.
    KeyboardConventions::keepKeyboardWhileOff(more);
    connect(more, &QAbstractButton::clicked, this, [this, id = file.id] {
        if (const auto file = shownFile(id))
            model_->setSheet(DocumentsSheet::fileSheet(*file));
    });
    layout->addWidget(more);
    return box;
}

void DocumentsHomeView::showFileMenu(const SetFile& file, const QPoint& globalPos)
{
    const QPointer<DocumentsHomeModel> model(model_);
    // Worked out as the menu opens, so the entries fit the file's state at that moment and not at
    // the last render.
    const DocumentsFileMenu menu = model_->fileMenu(file);
    // Parented to the home, not the row: the rows are rebuilt as the model changes.
    auto* entries = new QMenu(this);
    entries->setObjectName(QStringLiteral("documents.file.menu"));
    // popup() at the end returns at once, so nothing here could delete the menu; it deletes itself
    // when it closes.
    entries->setAttribute(Qt::WA_DeleteOnClose);
    // The entries capture the file by value, because a render may replace shownFiles_ while the
    // menu is still open.
    if (menu.opens)
        addEntry(entries, QStringLiteral("doc.text"), homeTr("Open PDF"), QStringLiteral("documents.file.menu.open"), [model, file] {
            if (model)
                model->setOpenPdf(file);
        });
    if (menu.showsSections)
        addEntry(entries, QStringLiteral("list.bullet.indent"),
                 homeTr("Sections", "Heading of the Book map: every chapter and section of the subject or file"),
                 QStringLiteral("documents.file.menu.sections"), [model, file] {
                     if (model)
                         model->setSheet(DocumentsSheet::sections(file));
                 });
    const SetFilesViewModel& files = *model_->files();
    // The schedule entries need both a schedule for this file and dates being available; otherwise
    // the menu goes straight on to Delete.
    if (const auto schedule = files.schedule(file); schedule && files.fileDatesAvailable())
        addDocumentsScheduleActions(entries, {
            .file = file,
            .schedule = *schedule,
            .calendar = files.studyCalendar(),
            .finishByAvailable = files.finishByAvailable(),
            .onSchedule = [model, file](const DocumentsScheduleAction& action) {
                if (model)
                    model->applyScheduleAction(file, action);
            },
        });
    // Deletes nothing by itself: it sets the file the model wants asked about, and syncQuestions
    // puts the question.
    addEntry(entries, QStringLiteral("trash"), homeTr("Delete PDF"), QStringLiteral("documents.file.menu.delete"),
                               [model, file] {
                                   if (model)
                                       model->setFileToDelete(file);
                               });
    entries->popup(globalPos);
}

QWidget* DocumentsHomeView::documentRow(const SetDocumentListItem& document, bool guide)
{
    const QPointer<DocumentsHomeModel> model(model_);
    const auto& updated = document.updatedAt;
    // The symbol is chosen here once and updateDocumentRow leaves it alone. That holds because
    // guides and notes have different key prefixes, so a kept row never changes kind.
    auto* row = new SorvelListRow({
        .icon = SorvelRowIcon::symbol(guide ? QStringLiteral("sparkles") : QStringLiteral("square.and.pencil")),
        .title = document.displayTitle(),
        .meta = updated ? std::optional(DocumentsHomeRules::updatedLabel(*updated, model_->inputs().deviceZone)) : std::nullopt,
        // One line: a long title is cut with an ellipsis, and its tooltip reads it whole.
        .titleLineLimit = 1,
        .showsChevron = true,
        .onOpen = [this, id = document.id] {
            if (const auto document = listedDocument(id))
                model_->setOpenDocument(*document);
        },
    });
    row->setObjectName(QStringLiteral("documents.document.") + document.id);
    auto* group = new SorvelRowGroup;
    group->addRow(row);
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(group, &QWidget::customContextMenuRequested, this, [this, group, model, id = document.id](const QPoint& at) {
        // Looked up again as the menu opens. The entry then keeps its own copy, which stays valid
        // if the list is reloaded before the learner chooses.
        const auto document = listedDocument(id);
        if (!document)
            return;
        auto* entries = new QMenu(this);
        entries->setObjectName(QStringLiteral("documents.document.menu"));
        entries->setAttribute(Qt::WA_DeleteOnClose);
        addEntry(entries, QStringLiteral("trash"), homeTr("Delete"), QStringLiteral("documents.document.menu.delete"),
                 [model, document = *document] {
                     if (model)
                         model->setDocumentToDelete(document);
                 });
        entries->popup(group->mapToGlobal(at));
    });
    return padded(group);
}

void DocumentsHomeView::updateDocumentRow(QWidget* shown, const SetDocumentListItem& document)
{
    auto* row = shown->findChild<SorvelListRow*>();
    if (!row)
        return;
    row->setTitle(document.displayTitle());
    const auto& updated = document.updatedAt;
    // A document without an update time gets no second line, and a line left from before is
    // cleared.
    row->setMeta(updated ? std::optional(DocumentsHomeRules::updatedLabel(*updated, model_->inputs().deviceZone)) : std::nullopt);
}

void DocumentsHomeView::syncToast()
{
    const auto& undo = model_->scheduleUndo();
    if (!undo) {
        toast_->hide();
        return;
    }
    // Called at each model change, so the toast also learns when its undo starts or stops being
    // sent.
    toast_->show(*undo, model_->isSendingUndo(*undo));
}

// ---- the sheet ----

void DocumentsHomeView::syncSheet()
{
    // Brings the sheet on screen in line with the one the model wants. Say sheet A is up and the
    // model now wants B: A is dismissed, its callback finds B wanted and leaves the model alone,
    // and the queued call presents B. If the learner closes A instead, the model still wants A, so
    // it is told of the dismissal.
    const auto& wanted = model_->sheet();
    if (sheetHost_) {
        // Another sheet, or none: the one up goes first; the next comes once it has gone.
        if (!wanted || wanted->id() != shownSheetId_)
            sheetHost_->dismiss();
        return;
    }
    // While the home or its window is hidden the wish stays in the model, and showEvent comes back
    // to it.
    if (!wanted || !window()->isVisible() || !isVisible())
        return;
    // Must come before the sheet is presented, while the keyboard is still on the control that
    // opened it.
    openerTakesTheKeyboard();
    QWidget* content = sheetContent();
    shownSheetId_ = wanted->id();
    const QPointer<DocumentsHomeView> self(this);
    // The id is captured by value, because the callback clears shownSheetId_ before it compares.
    sheetHost_ = SorvelSheetHost::present(this, content, [self, id = shownSheetId_] {
        if (!self)
            return;
        self->sheetHost_ = nullptr;
        self->shownSheetId_.clear();
        const auto& current = self->model_->sheet();
        // Tells the model only if it still wants this sheet or wants none. Reporting a dismissal
        // while another sheet is already wanted would concern the wrong one.
        if (!current || current->id() == id)
            self->model_->sheetDismissed();
        // The sheet leaves the keyboard on its opener; the next sheet or question starts there too.
        self->openerTakesTheKeyboard();
        // Presented after this host has gone from the event loop's view.
        QMetaObject::invokeMethod(self.data(), &DocumentsHomeView::syncSheet, Qt::QueuedConnection);
    });
}

QWidget* DocumentsHomeView::sheetContent()
{
    // Call only while the model wants a sheet, as syncSheet has checked: the optional is
    // dereferenced untested. The kinds file, occlusion, scheduleDate and sections must also carry
    // a file, while generate can do without one.
    const DocumentsSheet sheet = *model_->sheet();
    const QPointer<DocumentsHomeModel> model(model_);
    const DocumentsHomeModel::Inputs& in = model_->inputs();
    const auto generation = [&](const std::optional<SetFile>& file, GenerationFlowTool tool, bool importQuestions) {
        auto* flow = new GenerationFlowViewModel({
            .dependencies = in.generation,
            .setId = in.setId,
            .preselectedFileHash = file ? std::optional(file->id) : std::nullopt,
            .importQuestions = importQuestions,
            .prefilledRequest = std::nullopt,
            .pendingStore = actions_.pendingStore,
        });
        // The view and its sheet need each other: the sheet takes its title and content from the
        // view, and only then can the view be told which sheet it is in.
        auto* view = new GenerationFlowView(flow, {.tool = tool});
        SorvelPeekSheet* sheet = peek(view->sheetTitle(), view);
        view->setPeekSheet(sheet);
        return sheet;
    };
    switch (sheet.kind) {
    case DocumentsSheet::Kind::file:
        // The sheet holds the file as it was when it was asked for, so the model is asked for its
        // latest copy.
        return fileSheet(model_->latestCopy(*sheet.file));
    case DocumentsSheet::Kind::generate:
        return generation(sheet.file, sheet.tool, sheet.importQuestions);
    case DocumentsSheet::Kind::studyGuide:
        return generation(std::nullopt, GenerationFlowTool::studyGuide, false);
    case DocumentsSheet::Kind::occlusion: {
        // A flow can't be built without its repository. An empty widget is returned because the
        // caller needs some content to present.
        if (!in.documents.imageOcclusionRepository)
            return new QWidget;
        OcclusionFlowView::Inputs flow{
            .repository = in.documents.imageOcclusionRepository,
            .dependencies = in.documents,
            .setId = in.setId,
            .fileHash = sheet.file->id,
            .fileName = sheet.file->fileName,
            // The flow has gone from the screen before it calls any of these.
            .onReupload = actions_.onUploadPDF,
            .clock = in.clock,
            .random = in.random,
            .preferences = actions_.preferences,
            .urlFetcher = actions_.urlFetcher,
        };
        if (const auto select = actions_.onSelectTab) {
            // Without a review the tab is selected with no payload, not with an empty one. The set
            // of ids passed in is not used.
            flow.onOpenFlashcards = [select](bool review, const QSet<QString>&) {
                std::optional<SubjectTabPayload> payload;
                if (review) {
                    payload = SubjectTabPayload{};
                    payload->review = true;
                }
                select(SubjectTab::flashcards, payload);
            };
            flow.onOpenQuiz = [select](const std::optional<QString>& quizId) {
                std::optional<SubjectTabPayload> payload;
                if (quizId) {
                    payload = SubjectTabPayload{};
                    payload->quizId = quizId;
                }
                select(SubjectTab::quizzes, payload);
            };
        }
        // Runs after the learner has left the flow, so it depends on the home and not on the
        // sheet; a home that has gone shows no notice.
        flow.onMadeAndLeft = [self = QPointer(this), clock = in.clock](const QString& made) {
            if (!self)
                return;
            auto* notice = new OcclusionMadeNotice(made, clock);
            self->madeNotices_->add(notice);
            self->madeNotices_->show();
            // Drops the pointers of notices already destroyed, so the list doesn't grow with each
            // figure run.
            self->madeNoticesShown_.removeAll(nullptr);
            self->madeNoticesShown_ << notice;
            // The strip keeps no room once the last of its notices goes.
            connect(notice, &OcclusionMadeNotice::gone, self, [self] {
                // A notice on its way out counts as gone. With two in the strip, the first to
                // leave finds the other still standing and the strip stays; the second one hides
                // it.
                const QList<QPointer<OcclusionMadeNotice>>& notices = self->madeNoticesShown_;
                if (std::all_of(notices.cbegin(), notices.cend(), [](const QPointer<OcclusionMadeNotice>& one) { return !one || one->isGoing(); }))
                    self->madeNotices_->hide();
            });
        };
        auto* view = new OcclusionFlowView(std::move(flow));
        view->setMinimumSize(560, 560);
        return view;
    }
    case DocumentsSheet::Kind::scheduleDate: {
        const SetFile file = *sheet.file;
        const DocumentsScheduleDatePick pick = sheet.pick;
        const SetFilesViewModel& files = *model_->files();
        // A file without an entry gives the sheet no schedule, so it can tell that nothing has
        // been set.
        const auto entry = files.schedules().constFind(file.id);
        return new DocumentsScheduleDateSheet({
            .pick = pick,
            .fileName = file.fileName,
            .calendar = files.studyCalendar(),
            .schedule = entry == files.schedules().cend() ? std::nullopt : std::optional(*entry),
            .onPick = [model, pick, file](const QString& day) {
                if (model)
                    model->pickScheduleDate(pick, file, day);
            },
            .now = in.clock->now(),
        });
    }
    case DocumentsSheet::Kind::sections:
    case DocumentsSheet::Kind::allSections: {
        if (!in.planRepository)
            return new QWidget;
        // One sheet serves both kinds: its scope is either the visible files as they are now or
        // the single file the sheet was asked for.
        const bool whole = sheet.kind == DocumentsSheet::Kind::allSections;
        DocumentsSectionsSheet::Inputs sections{
            .scope = whole ? DocumentsSectionsSheet::Scope(model_->files()->visibleFiles())
                           : DocumentsSectionsSheet::Scope(*sheet.file),
            .setId = in.setId,
            .repository = in.planRepository,
            .preferences = actions_.preferences,
        };
        // Across all files, the hash says which one was picked, and it is looked up only after the
        // sheet has gone. With a single file the hash is ignored, since the file is already
        // captured.
        if (whole)
            sections.onRead = [model](const QString& fileHash, qint64 page) {
                if (model)
                    model->leaveSheetThen([model, fileHash, page] {
                        // A file deleted meanwhile opens nothing.
                        for (const SetFile& file : model->files()->visibleFiles())
                            if (file.id == fileHash)
                                return model->openPdfAt(file, page);
                    });
            };
        else
            sections.onRead = [model, file = *sheet.file](const QString&, qint64 page) {
                if (model)
                    model->leaveSheetThen([model, file, page] { model->openPdfAt(file, page); });
            };
        return new DocumentsSectionsSheet(std::move(sections));
    }
    // No content is made for this kind here; it gets the empty widget below.
    case DocumentsSheet::Kind::savedExhibits:
        break;
    }
    return new QWidget;
}

QWidget* DocumentsHomeView::fileSheet(const SetFile& file)
{
    const QPointer<DocumentsHomeModel> model(model_);
    const SetFilesViewModel& files = *model_->files();
    const auto entry = files.schedules().constFind(file.id);
    const bool hasEntry = entry != files.schedules().cend();
    // Wraps a step so that it runs once the sheet has been left, since a step may ask for another
    // sheet or a question. The model is tested when the learner chooses and again when the step
    // runs, because it may go in between.
    const auto leaveThen = [model](std::function<void(DocumentsHomeModel&)> step) {
        return [model, step = std::move(step)] {
            if (model)
                model->leaveSheetThen([model, step] {
                    if (model)
                        step(*model);
                });
        };
    };
    // The callbacks hold the file by value and so act on the one the sheet was opened with.
    // roleSource needs an entry in the schedules, a study source and a preparation that hasn't
    // failed; missing any of these, it is none.
    DocumentsFileSheet::Inputs inputs{
        .file = file,
        .status = model_->status(file),
        .isExcluded = files.excludedSourceIds().contains(file.id),
        .isOutOfPlan = files.isExcludedFromPlan(file),
        .roleSource = hasEntry && file.isStudySource() && file.ingestState != SetFileIngestState::failed
                          ? std::optional(*entry)
                          : std::nullopt,
        .canOcclude = bool(model_->inputs().documents.imageOcclusionRepository),
        .schedule = files.scheduleIfAvailable(file),
        .calendar = files.studyCalendar(),
        .finishByAvailable = files.finishByAvailable(),
        .onGenerate = [model, file](GenerationFlowTool tool) {
            if (model)
                model->leaveSheetThen([model, file, tool] {
                    if (model)
                        model->setSheet(DocumentsSheet::generate(file, tool, false));
                });
        },
        .onOcclusion = leaveThen([file](DocumentsHomeModel& m) { m.setSheet(DocumentsSheet::occlusion(file)); }),
        .onImport = leaveThen([file](DocumentsHomeModel& m) { m.setSheet(DocumentsSheet::generate(file, GenerationFlowTool::quiz, true)); }),
        .onSourceEdit = [model, file](const SetFileSourceEdit& edit) {
            if (model)
                model->leaveSheetThen([model, file, edit] {
                    if (model)
                        model->editFileSource(file, edit);
                });
        },
        .onSchedule = [model, file](const DocumentsScheduleAction& action) {
            if (model)
                model->leaveSheetThen([model, file, action] {
                    if (model)
                        model->applyScheduleAction(file, action);
                });
        },
        .onDelete = leaveThen([file](DocumentsHomeModel& m) { m.setFileToDelete(file); }),
        .importedQuestions = model_->importedQuestions().value(file.id, 0),
    };
    // Left empty without a plan repository, as sheetContent would have no sections to show then.
    if (model_->inputs().planRepository)
        inputs.onSections = leaveThen([file](DocumentsHomeModel& m) { m.setSheet(DocumentsSheet::sections(file)); });
    // Leads out of the documents home: the step ignores the model and hands the file's id and name
    // to the caller's action.
    if (const auto ask = actions_.onAskAboutFile)
        inputs.onAskAboutFile = leaveThen([ask, file](DocumentsHomeModel&) { ask(SubjectChatFile{file.id, file.fileName}); });
    return new DocumentsFileSheet(std::move(inputs));
}

void DocumentsHomeView::openerTakesTheKeyboard()
{
    // The control of the home the learner opened the first of a run of sheets from (a file's
    // "…", then its Flashcards sheet, then a question): each sheet of the run opens from it, so the
    // last one to close hands the keyboard back there.
    QWidget* focus = QApplication::focusWidget();
    // A part holding the keyboard for a control turned off meanwhile is no control of the learner's.
    const bool held = focus && focus->focusPolicy() == Qt::NoFocus;
    // Does one of two things. If the keyboard is on another usable control of the home, that one
    // becomes the opener and nothing moves. Otherwise the code goes on to see whether the
    // remembered opener should get the keyboard back.
    if (focus && isAncestorOf(focus) && focus != sheetOpener_.data() && !held) {
        sheetOpener_ = focus;
        return;
    }
    // Gives up when the opener has been destroyed, is hidden or turned off, or has the keyboard
    // already.
    if (!sheetOpener_ || !sheetOpener_->isVisible() || !sheetOpener_->isEnabled() || sheetOpener_->hasFocus())
        return;
    // Only when the keyboard is nowhere of the learner's: inside no sheet of the window.
    if (focus && SorvelSheetHost::containing(focus))
        return;
    KeyboardConventions::returnKeyboardToOpener(sheetOpener_, KeyboardConventions::lastInputWasAClick());
}

// ---- questions and the alert ----

void DocumentsHomeView::syncQuestions()
{
    // Nothing is asked in a hidden window. The wish stays in the model and is read again at its
    // next change.
    if (!window()->isVisible())
        return;
    const QPointer<DocumentsHomeModel> model(model_);
    // One question at a time, and none over a sheet. Since this runs from modelChanged only, a
    // question held back by a sheet comes with the next model change after the sheet has gone.
    if (const auto& file = model_->fileToDelete(); file && !fileQuestion_ && !sheetHost_) {
        openerTakesTheKeyboard();
        // Copied, because the answer clears the model's own value before the file is used.
        const SetFile target = *file;
        const auto entry = model_->files()->schedules().constFind(target.id);
        const std::optional<SetFileSchedule> schedule =
            entry == model_->files()->schedules().cend() ? std::nullopt : std::optional(*entry);
        fileQuestion_ = askToConfirm(this,
                                     SorvelConfirmation{.objectName = QStringLiteral("documents.deleteFile"),
                                                        .title = homeTr("Delete this PDF?"),
                                                        .message = DocumentsHomeRules::fileDeleteMessage(schedule),
                                                        .action = homeTr("Delete PDF"),
                                                        .cancel = homeTr("Keep PDF")},
                                     [model, target] {
                                         if (!model)
                                             return;
                                         // The wish is cleared before the deletion starts;
                                         // otherwise a change raised by the deletion would still
                                         // find the file wanted and could ask again.
                                         model->setFileToDelete(std::nullopt);
                                         model->deleteFile(target);
                                     },
                                     [model] {
                                         if (model)
                                             model->setFileToDelete(std::nullopt);
                                     });
        // Until the pointer is cleared, the test above holds back a further question, so this is
        // what lets the next deletion ask.
        connect(fileQuestion_.get(), &SorvelSheetHost::dismissed, this, [this] { fileQuestion_ = nullptr; });
    }
    // Follows the same rules as the file question, with the title worded for a guide or a note.
    if (const auto& document = model_->documentToDelete(); document && !documentQuestion_ && !sheetHost_) {
        openerTakesTheKeyboard();
        const SetDocumentListItem target = *document;
        documentQuestion_ = askToConfirm(this, QStringLiteral("documents.deleteDocument"),
                                         DocumentsHomeRules::documentDeleteTitle(target), homeTr("Delete"),
                                         [model, target] {
                                             if (!model)
                                                 return;
                                             // Cleared first here too, for the same reason as with
                                             // a file.
                                             model->setDocumentToDelete(std::nullopt);
                                             model->deleteDocument(target);
                                         },
                                         [model] {
                                             if (model)
                                                 model->setDocumentToDelete(std::nullopt);
                                         });
        connect(documentQuestion_.get(), &SorvelSheetHost::dismissed, this, [this] { documentQuestion_ = nullptr; });
    }
    // Unlike the questions, the alert doesn't wait for a sheet to go, so a failed action is
    // reported even while one is up. An error that comes while an alert is showing opens no second
    // one.
    if (const auto& error = model_->actionError(); error && !alert_) {
        alert_ = showSorvelAlert(this, QStringLiteral("documents.error.alert"), *error, [model] {
            if (model)
                model->clearActionError();
        });
        // Frees the place for a later error; while alert_ is set, none would be shown.
        connect(alert_.get(), &SorvelSheetHost::dismissed, this, [this] { alert_ = nullptr; });
    }
}

} // namespace sorvel

#include "moc_DocumentsHomeView.cpp"
