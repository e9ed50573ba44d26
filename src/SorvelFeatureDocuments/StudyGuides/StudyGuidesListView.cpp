/*
 * Draws the study guides of one subject as a column of keyed parts. A change signal from the model
 * or the pending store runs render(), which rebuilds the part list from their current state and
 * hands it to the keyed box. The box gets new widgets from makePart(), while parts with unchanged
 * keys keep theirs. Clicks go out through the host's callbacks, except retry, refresh and delete,
 * which reach the model directly. Deleting passes through a confirmation that looks the guide up
 * again before it acts.
 */
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListView.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRows.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/StudyGuides/StudyGuidesListViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// A free function has no tr() of its own, so the translation context is fixed here. Strings are
// looked up under "StudyGuides", and the translation files must use that same context.
QString guidesTr(const char* text) { return QCoreApplication::translate("StudyGuides", text); }

QFont semiboldSubheadline() { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); }

ThemedText* caption(const QString& text)
{
    return new ThemedText(text, [] { return T::caption().font(); }, C::textSecondary());
}

} // namespace

// The model is required, since it is used at once without a check. The pending store and the three
// callbacks may be missing: each is tested before use.
StudyGuidesListView::StudyGuidesListView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("studyGuides"));
    setWindowTitle(guidesTr("Study Guides"));
    sorvelScreenStyle(this);
    // From here Qt's parent and child ownership deletes the model with the view, so the raw model
    // pointer in inputs_ needs no cleanup of its own.
    inputs_.model->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("studyGuides.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    sorvelListBackground(scroll);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(16);
    rows_ = new SorvelKeyedBox(Qt::Vertical, page);
    rows_->setSpacing(16);
    column_->addWidget(rows_);
    // The scroll area stretches the page to its own height when the list is short. The stretch
    // takes up that spare room, so the rows stay together at the top.
    column_->addStretch();
    scroll->setWidget(page);

    // The desktop's refresh request loads again.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // Limits the key to when the focus is in this view or one of its children, so it does not
    // compete with a refresh shortcut in another part of the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { inputs_.model->load(); });
    connect(inputs_.model, &StudyGuidesListViewModel::changed, this, &StudyGuidesListView::render);
    // Without a store there is nothing to follow, and render() then works with an empty list of
    // running generations.
    if (inputs_.pendingStore)
        connect(inputs_.pendingStore, &PendingGenerationsStore::recordsChanged, this, &StudyGuidesListView::render);
    // The guides and the names of the files they come from.
    using Area = SorvelDomainEvent::Area;
    new ChangeFollower(this, inputs_.model->documentsDependencies().events,
                       ChangeFollower::areasOf(SorvelDomainEvent::Areas(Area::notes) | Area::documents, inputs_.model->setId()),
                       [model = inputs_.model] { model->load(); }, ChangeFollower::Start::unread);
    // The signals connected above report later changes, so the first content has to be drawn by
    // hand from what the model holds now.
    render();
}

StudyGuidesListView::~StudyGuidesListView() = default;

QWidget* StudyGuidesListView::pendingRow(PendingGenerationsStore* store, const PendingGenerationRecord& record)
{
    return makePendingGenerationRow(store, record, guidesTr("Generating study guide"), QStringLiteral("pendingGeneration.") + record.id);
}

// One part of the list, keyed by what it shows: a part whose key stays is kept (and the keyboard
// on it), one whose key changes is made again in its place.
struct StudyGuidesListView::Part {
    // The kind decides which of the fields below are filled: running carries the record, guide
    // carries the guide and error carries the message. makePart() reads the optionals without a
    // check, so a part must be built with the field its kind needs.
    enum class Kind { actions, loading, error, running, empty, guide } kind;
    QString key;
    std::optional<PendingGenerationRecord> record{};
    std::optional<SetDocumentListItem> guide{};
    QString error{};
};

// Starts from nothing on each call and keeps no state between calls, so it can run after any
// signal and in any order of signals. The order in which parts are appended is the order of the
// list: actions, loading, error, running rows, then the guides.
void StudyGuidesListView::render()
{
    const StudyGuidesListViewModel& model = *inputs_.model;

    const QList<PendingGenerationRecord> pending =
        inputs_.pendingStore ? inputs_.pendingStore->records(model.setId(), PendingGenerationKind::studyGuide)
                             : QList<PendingGenerationRecord>();
    // The empty state claims that there is nothing to show, so it needs all four conditions. With
    // no guides and a failed load, for example, the error part appears and the empty one does not.
    const bool empty = model.guides().isEmpty() && !model.isLoading() && !model.errorMessage() && pending.isEmpty();

    QList<Part> parts;
    // The buttons are left out twice: in the empty state, which brings its own generate button,
    // and during a load that has no guides to show yet. A reload with three guides on screen keeps
    // the buttons and puts the loading row between them and the guides.
    if (!empty && !(model.isLoading() && model.guides().isEmpty()))
        parts.append({Part::Kind::actions, QStringLiteral("actions")});
    if (model.isLoading())
        parts.append({Part::Kind::loading, QStringLiteral("loading")});
    // The message is part of the key, so a second failure with the same words keeps its row and
    // one with other words gets a new row.
    if (model.errorMessage())
        parts.append({Part::Kind::error, QStringLiteral("error:") + *model.errorMessage(), {}, {}, *model.errorMessage()});
    // A failure has to change the key or the old row would stay. A record with id 7 goes from
    // "running:7" to "running:7:failed", which makes its row again.
    for (const PendingGenerationRecord& record : pending)
        parts.append({Part::Kind::running, QStringLiteral("running:") + record.id + (record.error ? QStringLiteral(":failed") : QString()),
                      record});
    // Here the earlier conditions have all been false, so this is the single part in the list.
    if (empty)
        parts.append({Part::Kind::empty, QStringLiteral("empty")});
    for (const SetDocumentListItem& guide : model.guides()) {
        // What the row shows names it: a guide renamed or moved to another file is drawn again.
        const QString fileName = guide.fileHash ? model.fileNamesByHash().value(*guide.fileHash) : QString();
        // Milliseconds are kept so that two edits within one second still give different keys. A
        // guide without a date adds an empty piece.
        const QString updated = guide.updatedAt ? guide.updatedAt->toString(Qt::ISODateWithMs) : QString();
        // Guide g1 titled "Cells" from bio.pdf gets a key that starts "guide:g1|Cells|bio.pdf|"
        // and ends with the update time. A row that shows a further field needs that field in the
        // key too, or a change to it would leave the old row standing.
        parts.append({Part::Kind::guide,
                      QStringLiteral("guide:") + guide.id + u'|' + guide.title.value_or(QString()) + u'|' + fileName + u'|' + updated,
                      {}, guide});
    }
    rows_->setRows(parts, [](const Part& part) { return part.key; }, [this](const Part& part) { return makePart(part); });
}

// Makes the widget for one part. The widgets are created without a parent and returned to the
// keyed box, and their handlers read inputs_ when clicked, not when the row is made.
QWidget* StudyGuidesListView::makePart(const Part& part)
{
    switch (part.kind) {
    case Part::Kind::actions: {
        auto* bar = new QWidget;
        auto* actions = new QHBoxLayout(bar);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(10);
        auto* generate = new SorvelButton(guidesTr("Generate Study Guide"), SorvelPrimaryButtonStyle{});
        generate->setObjectName(QStringLiteral("studyGuides.generate"));
        connect(generate, &QAbstractButton::clicked, this, [this] {
            // Calling an empty std::function throws, so a host that gave no callback gets a button
            // that does nothing.
            if (inputs_.onGenerateStudyGuide)
                inputs_.onGenerateStudyGuide();
        });
        auto* upload = new SorvelButton(guidesTr("Upload PDF"), SorvelSecondaryButtonStyle{});
        upload->setObjectName(QStringLiteral("studyGuides.uploadPDF"));
        connect(upload, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onUploadPDF)
                inputs_.onUploadPDF();
        });
        // Equal stretch factors divide the width evenly, however long the translated labels are.
        actions->addWidget(generate, 1);
        actions->addWidget(upload, 1);
        return bar;
    }
    case Part::Kind::loading: {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("studyGuides.loading"));
        auto* row = new QHBoxLayout(loading);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()));
        row->addWidget(new ThemedText(guidesTr("Loading..."), [] { return T::footnote().font(); }, C::textSecondary()), 1);
        return loading;
    }
    case Part::Kind::error: {
        auto* failed = new SorvelLoadState(SorvelLoadState::Phase::failed(part.error), QStringLiteral("exclamationmark.triangle"),
                                           [this] { inputs_.model->load(); });
        failed->setObjectName(QStringLiteral("studyGuides.error"));
        return failed;
    }
    case Part::Kind::running:
        // The store cannot be null here, because render() takes its records from that store and
        // makes no running part without one.
        return pendingRow(inputs_.pendingStore, *part.record);
    case Part::Kind::empty: {
        auto* first = new SorvelButton(guidesTr("Generate your first study guide"), SorvelPrimaryButtonStyle{});
        first->setObjectName(QStringLiteral("studyGuides.generateFirst"));
        connect(first, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onGenerateStudyGuide)
                inputs_.onGenerateStudyGuide();
        });
        // The wrapper exists for its margin: it sets the button 4 pixels lower than the empty
        // state would place it.
        auto* action = new QWidget;
        auto* padded = new QVBoxLayout(action);
        padded->setContentsMargins(0, 4, 0, 0);
        padded->addWidget(first);
        auto* state = new SorvelEmptyState(guidesTr("No study guides yet"),
                                           guidesTr("Generate a guide from a PDF or paste your own notes."),
                                           QStringLiteral("doc.text"), {action});
        state->setObjectName(QStringLiteral("studyGuides.empty"));
        return state;
    }
    // Leaves the switch for the return at the end, so the function returns a widget on each path.
    case Part::Kind::guide:
        break;
    }
    return guideRow(*part.guide);
}

// Opening and deleting are two buttons side by side, not one inside the other, so a click on the
// trash symbol does not also open the guide.
QWidget* StudyGuidesListView::guideRow(const SetDocumentListItem& guide)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* label = new QWidget;
    auto* texts = new QVBoxLayout(label);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(6);
    texts->addWidget(new ThemedText(guide.title.value_or(guidesTr("Study Guide")), semiboldSubheadline, C::textPrimary()));
    // value() gives an empty string for an unknown hash, so a guide without a file and a guide
    // whose file name is not known both go without the PDF line.
    const QString fileName = guide.fileHash ? inputs_.model->fileNamesByHash().value(*guide.fileHash) : QString();
    if (!fileName.isEmpty()) {
        auto* file = caption(guidesTr("PDF: %1").arg(shownInSentence(fileName)));
        file->setObjectName(QStringLiteral("studyGuides.row.file"));
        texts->addWidget(file);
    }
    if (guide.updatedAt) {
        // The moment is shown in the zone the host passed in. With a zone at UTC+2, an update on
        // Monday at 23:30 UTC reads as Tuesday 01:30.
        auto* updated =
            caption(guidesTr("Updated %1").arg(LocaleText::dateAndTime(*guide.updatedAt, inputs_.zone, QLocale())));
        updated->setObjectName(QStringLiteral("studyGuides.row.updated"));
        texts->addWidget(updated);
    }
    auto* open = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    open->setContent(label);
    open->setObjectName(QStringLiteral("studyGuides.row.") + guide.id);
    // The guide is captured by value, because the reference passed in does not outlive the
    // rendering while the button does.
    connect(open, &QAbstractButton::clicked, this, [this, guide] {
        if (inputs_.onOpenGuide)
            inputs_.onOpenGuide(guide);
    });
    line->addWidget(open, 1);

    auto* remove = new SorvelButton(QString(), SorvelTextButtonStyle{});
    remove->setSymbol(QStringLiteral("trash"));
    // The button shows a symbol and no text, so a screen reader depends on this name.
    remove->setAccessibleName(guidesTr("Delete"));
    remove->setObjectName(QStringLiteral("studyGuides.delete.") + guide.id);
    connect(remove, &QAbstractButton::clicked, this, [this, guide] { askDelete(guide); });
    line->addWidget(remove);
    return sorvelSurface(row, 16);
}

// Asks before deleting and holds one question at a time: a question still open for another guide
// is dismissed first. guideToDelete_ carries the guide from the question to the answer.
void StudyGuidesListView::askDelete(const SetDocumentListItem& guide)
{
    guideToDelete_ = guide;
    if (confirmation_)
        confirmation_->dismiss();
    confirmation_ = askToConfirm(
        this, QStringLiteral("studyGuides.deleteConfirmation"), guidesTr("Delete this study guide? This can't be undone."),
        guidesTr("Delete"),
        [this] {
            // Taking the guide and clearing the member in one step means a repeated confirmation
            // finds nothing, gets position -1 and deletes nothing.
            const std::optional<SetDocumentListItem> presented = std::exchange(guideToDelete_, std::nullopt);
            // Only the very guide that was presented: a reload may have changed it since.
            const qsizetype position = presented ? inputs_.model->guides().indexOf(*presented) : -1;
            // The position is looked up at the moment of the answer, since the list may have
            // shifted meanwhile. A guide third in the list when asked and first after a reload is
            // deleted at offset 0; one no longer found is left alone.
            if (position >= 0)
                inputs_.model->deleteAtOffsets({int(position)});
        },
        [this] { guideToDelete_.reset(); });
    // Forgets the sheet once it has closed, so the next askDelete() does not try to dismiss it
    // again.
    connect(confirmation_.get(), &SorvelSheetHost::dismissed, this, [this] { confirmation_ = nullptr; });
}

} // namespace sorvel

#include "moc_StudyGuidesListView.cpp"
