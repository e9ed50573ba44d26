/*
 * Shows one flashcard, either as rendered sides or as a form for writing it, and switches between
 * the two as the model says. The widgets are built once; after that the model's changed signal
 * leads to refresh, which reads the model's state and sets what is visible, enabled and filled.
 * Typing goes the other way, from the editors' textChanged into the model's drafts, and the
 * buttons and keys call the model through save, cancel and beginEditing. The drafts are copied
 * into the editors only on entering editing. The view owns the model, except that a save still
 * running outlives it.
 */
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailSections.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// A card without meta counts as having no tags.
QList<QString> visibleTags(const Flashcard& card)
{
    return FlashcardTags::visibleTags(card.meta ? card.meta->tagList() : QList<QString>{});
}

// Whether a side shows nothing: blank, or only empty paragraphs and line breaks (what an empty
// draft is saved as).
bool showsNothing(const QString& html)
{
    static const QRegularExpression emptyParts(QStringLiteral("<\\s*/?\\s*(p|br)\\s*/?\\s*>|&nbsp;"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The removal works on a copy, as QString::remove changes the string in place.
    // "<p>&nbsp;</p><br/>" leaves nothing and counts as empty, while "<p>a</p>" leaves "a". A
    // paragraph tag with attributes does not match and so counts as something shown.
    return text::isBlank(QString(html).remove(emptyParts));
}

} // namespace

FlashcardDetailView::FlashcardDetailView(FlashcardDetailInputs inputs, FlashcardDetailEnvironment environment,
                                         Options options, QWidget* parent)
    : FlashcardDetailView(new FlashcardDetailViewModel(std::move(inputs), std::move(environment)), std::move(options),
                          parent)
{
}

FlashcardDetailView::FlashcardDetailView(FlashcardDetailViewModel* viewModel, Options options, QWidget* parent)
    : QWidget(parent), model_(viewModel), options_(std::move(options))
{
    // The view takes ownership, also of a model handed in by the caller, who must not delete it
    // afterwards.
    model_->setParent(this);
    // A card being written and not saved: a link asks before it replaces the editor.
    new UnsavedWork(this, [this] { return model_->hasUnsavedEdits(); });
    // The widgets have to exist before the first refresh, which touches nearly all of them. That
    // first call is made by hand, because changed tells only of later changes.
    build();
    connect(model_, &FlashcardDetailViewModel::changed, this, [this] { refresh(); });
    refresh();
}

FlashcardDetailView::~FlashcardDetailView()
{
    // A save outlives the screen: its model stays until the save has ended and been reported.
    if (model_->isSaving()) {
        // Without this the model would be deleted with the view's other children, in the middle of
        // its save.
        model_->setParent(nullptr);
        // Cuts only the connections from the model to this view, so no refresh reaches widgets
        // that are being destroyed. Other listeners keep theirs.
        disconnect(model_, nullptr, this, nullptr);
        // From here the model has no parent, and the end of the save is what frees it. deleteLater
        // waits for the event loop, so the signal's other receivers finish first.
        connect(model_, &FlashcardDetailViewModel::saveEnded, model_, &QObject::deleteLater);
    }
}

// Makes the widgets of both pages and wires them up, but leaves it to refresh to decide which are
// seen. Buttons whose roles exclude each other, such as Save and its saving sign, stand in the bar
// together and take turns by visibility.
void FlashcardDetailView::build()
{
    setObjectName(QStringLiteral("flashcards.detail"));
    sorvelScreenStyle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new SorvelSheetBar({.doneText = flashcardsText("Back"),
                                    .doneName = QStringLiteral("flashcards.detail.back"),
                                    .onDone =
                                        [this] {
                                            if (options_.dismiss)
                                                options_.dismiss();
                                        },
                                    .titleFont = flashcardsFont(TextStyle::headline, Weight::semibold),
                                    .centresTitle = true,
                                    .doneLeads = true},
                                   this);
    bar->row()->setContentsMargins(16, 10, 16, 10);
    // Back is the bar's own done button under another look, so a click on it, or the click() that
    // Escape makes, ends in the dismiss callback above.
    back_ = bar->done();
    back_->setSymbol(QStringLiteral("chevron.left"));
    cancel_ = new SorvelButton(flashcardsText("Cancel"), SorvelTextButtonStyle{}, this);
    cancel_->setObjectName(QStringLiteral("flashcards.detail.cancel"));
    connect(cancel_, &SorvelButton::clicked, this, [this] { cancel(); });
    // A new card's Cancel leaves the sheet.
    bar->addLeadingWayOut(cancel_);
    title_ = bar->title();
    title_->setObjectName(QStringLiteral("flashcards.detail.title"));
    edit_ = new SorvelButton(flashcardsText("Edit"), SorvelTextButtonStyle{}, this);
    edit_->setObjectName(QStringLiteral("flashcards.detail.edit"));
    connect(edit_, &SorvelButton::clicked, this, [this] { model_->beginEditing(); });
    save_ = new SorvelButton(flashcardsText("Save"), SorvelTextButtonStyle{}, this);
    save_->setObjectName(QStringLiteral("flashcards.detail.save"));
    connect(save_, &SorvelButton::clicked, this, &FlashcardDetailView::save);
    auto* savingButton = new SorvelButton(QString(), SorvelTextButtonStyle{}, this);
    savingButton->setObjectName(QStringLiteral("flashcards.detail.saving"));
    savingButton->setAccessibleName(flashcardsText("Saving"));
    auto* rings = new PulsingRingsIndicator;
    rings->setFixedSize(20, 20);
    rings->setAnimating(true);
    savingButton->setContent(rings);
    // The sign takes Save's place while a save runs; being disabled, it cannot start a second one.
    savingButton->setEnabled(false);
    saving_ = savingButton;
    bar->addTrailingAction(edit_);
    bar->addTrailingAction(save_);
    bar->addTrailingAction(saving_);
    layout->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("flashcards.detail.scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    sorvelListBackground(scroll);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    loading_ = new QWidget(page);
    loading_->setObjectName(QStringLiteral("flashcards.detail.loading"));
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->addStretch(1);
    auto* loadingRings = new PulsingRingsIndicator(loading_);
    loadingRings->setFixedSize(24, 24);
    loadingRings->setAnimating(true);
    loadingRow->addWidget(loadingRings);
    loadingRow->addWidget(new ThemedText(flashcardsText("Loading..."), flashcardsFont(TextStyle::subheadline, Weight::regular),
                                         Theme::Colors::textSecondary(), loading_));
    loadingRow->addStretch(1);
    column->addWidget(loading_);

    // Both pages share this container, so one call hides them while the card is loading.
    content_ = new QWidget(page);
    auto* pages = new QVBoxLayout(content_);
    pages->setContentsMargins(0, 0, 0, 0);
    cardView_ = buildCardView();
    form_ = buildEditForm();
    pages->addWidget(cardView_);
    pages->addWidget(form_);
    column->addWidget(content_);
    // Takes up the spare height, so that a short card stays at the top rather than spreading over
    // the page.
    column->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    // An error (a question missing at Save, a load that failed) stands under the page: coming, it
    // moves none of the fields the learner is working in.
    calloutSlot_ = new QVBoxLayout;
    calloutSlot_->setContentsMargins(24, 0, 24, 0);
    callout_ = new SorvelKeyedSlot(this);
    // Its Retry gone as the card is read again, the keyboard goes to the screen's main control.
    callout_->setEmptyStop(this);
    calloutSlot_->addWidget(callout_);
    layout->addLayout(calloutSlot_);

    // With this context the keys work only while the keyboard is in this screen or one of its
    // children, so another part of the same window keeps its own Save and Escape.
    auto* saveKey = new QShortcut(QKeySequence::Save, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, &FlashcardDetailView::save);
    auto* cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // Escape is easily pressed by chance: typing it would drop is asked about first.
    connect(cancelKey, &QShortcut::activated, this, [this] {
        // The card only shown: Escape goes back, as its Back does.
        if (!model_->isEditing() && back_->isVisible() && back_->isEnabled())
            return back_->click();
        // Escape does nothing more here in three cases: the card is only shown and has no usable
        // Back, a save is running, or discardQuestion_ still holds a question asked by an earlier
        // press.
        if (!model_->isEditing() || model_->isSaving() || discardQuestion_)
            return;
        // Leaving goes through cancel(), the same way as the Cancel button, so its check for a
        // running save holds here too, even if the answer comes later than the key press.
        discardQuestion_ = leaveOrAskFirst(this, QStringLiteral("flashcards.detail.discard"), model_->hasUnsavedEdits(),
                                           [this] { cancel(); });
    });
}

QWidget* FlashcardDetailView::buildCardView()
{
    // Made without a parent; the layout in build() gives it one when the page is added.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("flashcards.detail.cardView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    question_ = new CardSideSection(flashcardsText("Question"), QStringLiteral("question"), view);
    answer_ = new CardSideSection(flashcardsText("Answer"), QStringLiteral("answer"), view);
    extras_ = new CardSideSection(flashcardsText("Extras"), QStringLiteral("extras"), view);
    tags_ = new TagChips(view);
    lock_ = new QWidget(view);
    lock_->setObjectName(QStringLiteral("flashcards.detail.lock"));
    auto* lockRow = new QHBoxLayout(lock_);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lockRow->setSpacing(6);
    // One font for the symbol and the text, so that the lock matches the size of its line.
    const auto caption = flashcardsFont(TextStyle::caption, Weight::regular);
    lockRow->addWidget(new SymbolView(QStringLiteral("lock"), caption, Theme::Colors::textSecondary(), lock_), 0, Qt::AlignTop);
    lockRow->addWidget(new ThemedText(flashcardsText("Cards with media, tables, math, or blanks remain view-only."), caption,
                                      Theme::Colors::textSecondary(), lock_),
                       1);
    // The list in braces needs a single element type, hence the casts: the parts are of different
    // widget classes and the loop could not deduce one from them.
    for (QWidget* part : {static_cast<QWidget*>(question_), static_cast<QWidget*>(answer_), static_cast<QWidget*>(extras_),
                          static_cast<QWidget*>(tags_), lock_})
        layout->addWidget(part);
    return view;
}

QWidget* FlashcardDetailView::buildEditForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("flashcards.detail.form"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    draftQuestion_ = new DraftEditorSection(flashcardsText("Question"), QStringLiteral("question"), 140, form);
    draftAnswer_ = new DraftEditorSection(flashcardsText("Answer"), QStringLiteral("answer"), 140, form);
    draftExtras_ = new DraftEditorSection(flashcardsText("Extras"), QStringLiteral("extras"), 90, form);
    // Each edit is written to the model at once, so a save or a check for unsaved edits needs no
    // collecting of the fields. The signals also fire when fillEditors sets the text, which then
    // goes back to the draft it came from.
    connect(draftQuestion_->editor(), &QPlainTextEdit::textChanged, this,
            [this] { model_->setDraftQuestion(draftQuestion_->editor()->toPlainText()); });
    connect(draftAnswer_->editor(), &QPlainTextEdit::textChanged, this,
            [this] { model_->setDraftAnswer(draftAnswer_->editor()->toPlainText()); });
    connect(draftExtras_->editor(), &QPlainTextEdit::textChanged, this,
            [this] { model_->setDraftExtras(draftExtras_->editor()->toPlainText()); });

    auto* tags = new QWidget(form);
    auto* tagsColumn = new QVBoxLayout(tags);
    tagsColumn->setContentsMargins(0, 0, 0, 0);
    tagsColumn->setSpacing(8);
    tagsColumn->addWidget(detailSectionTitle(flashcardsText("Tags"), tags));
    draftTags_ = new QLineEdit;
    draftTags_->setObjectName(QStringLiteral("flashcards.detail.draft.tags"));
    draftTags_->setPlaceholderText(flashcardsText("Comma-separated tags"));
    draftTags_->setAccessibleName(flashcardsText("Tags"));
    connect(draftTags_, &QLineEdit::textChanged, this, [this](const QString& text) { model_->setDraftTagsText(text); });
    // Return saves only from this single-line field; in the three editors above it starts a new
    // line.
    connect(draftTags_, &QLineEdit::returnPressed, this, &FlashcardDetailView::save);
    tagsColumn->addWidget(sorvelFieldStyle(draftTags_));

    kcNote_ = new ThemedText(flashcardsText("The editor saves plain text. The topic tags the app keeps on the card stay with it."),
                             flashcardsFont(TextStyle::caption, Weight::regular), Theme::Colors::textSecondary(), form);
    kcNote_->setObjectName(QStringLiteral("flashcards.detail.kcNote"));
    for (QWidget* part : {static_cast<QWidget*>(draftQuestion_), static_cast<QWidget*>(draftAnswer_),
                          static_cast<QWidget*>(draftExtras_), tags, kcNote_})
        layout->addWidget(part);
    return form;
}

// shownOnce_ is tested for the load before the exchange sets it, so that order has to stay. Later
// shows neither load again nor move the keyboard. The focus call is queued to run after the show
// has been dealt with, and by then the editor may be gone, hidden or disabled, which is why it is
// held by a QPointer and tested again.
void FlashcardDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Its card is read once, when it first shows.
    if (!shownOnce_)
        model_->load();
    // A card being written starts at its question, also in a sheet, whose host takes the keyboard
    // as it shows: the question takes it back once the sheet is up.
    if (!std::exchange(shownOnce_, true) && form_->isVisibleTo(this))
        QMetaObject::invokeMethod(this, [question = QPointer<QWidget>(draftQuestion_->editor())] {
            if (question && question->isVisible() && question->isEnabled())
                question->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
}

void FlashcardDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only the load is called off; a running save is left alone when the screen is hidden.
    model_->cancelLoad();
}

void FlashcardDetailView::save()
{
    // The Save button, the save key and Return in the tags field all come here. The refusal is
    // read straight after the call, so it tells only of what the model settles before save()
    // returns.
    model_->save();
    // Refused for the empty question: the learner writes it there next.
    if (model_->questionRefused())
        KeyboardConventions::giveKeyboardToRefusedField(draftQuestion_->editor());
}

void FlashcardDetailView::cancel()
{
    // The button is disabled during a save, but the answer to Escape's question can still arrive
    // then, so the test is made here as well.
    if (model_->isSaving())
        return;
    // A new card has no shown page to go back to, so cancelling it leaves the screen; without a
    // dismiss callback nothing happens. A card that was already there only leaves editing, and
    // refresh then brings its page back.
    if (model_->isNew()) {
        if (options_.dismiss)
            options_.dismiss();
        return;
    }
    model_->cancelEditing();
}

// To be called only on entering editing: setPlainText puts the cursor back at the start and clears
// the undo history, which would disturb someone typing.
void FlashcardDetailView::fillEditors()
{
    draftQuestion_->editor()->setPlainText(model_->draftQuestion());
    draftAnswer_->editor()->setPlainText(model_->draftAnswer());
    draftExtras_->editor()->setPlainText(model_->draftExtras());
    draftTags_->setText(model_->draftTagsText());
}

void FlashcardDetailView::refreshCallout()
{
    // A load that fails while the card is shown gets the key "retry" and a button; a message while
    // editing, such as for a missing question, gets "error" and no button, as loading again is no
    // answer to it.
    const std::optional<QString>& message = model_->errorMessage();
    // Keyed by whether it offers Retry: a new message is set in the callout that stays, and the
    // keyboard on its Retry stays with it.
    const std::optional<QString> shown = message ? std::optional(model_->isEditing() ? QStringLiteral("error") : QStringLiteral("retry"))
                                                 : std::nullopt;
    // Without a message the margins above and below fall to 0, so the empty slot leaves no gap
    // under the page.
    calloutSlot_->setContentsMargins(24, shown ? 8 : 0, 24, shown ? 12 : 0);
    if (shown)
        callout_->show();
    // The slot is shown before this call and hidden only after it, so it is visible both while a
    // callout comes and while one goes. The two functions that read the message capture a copy of
    // it and rely on being called only with a key, which exists only when there is a message.
    callout_->setPart(
        shown, [](const QString& key) { return key; },
        [this, message](const QString& key) {
            QList<QWidget*> actions;
            if (key == u"retry") {
                auto* button = new SorvelButton(flashcardsText("Retry"), SorvelSecondaryButtonStyle{});
                button->setObjectName(QStringLiteral("flashcards.detail.retry"));
                connect(button, &SorvelButton::clicked, this, [this] { model_->load(); });
                actions << button;
            }
            auto* callout = new SorvelCallout(*message, std::nullopt, std::nullopt, SorvelCalloutTone::critical, actions);
            callout->setObjectName(QStringLiteral("flashcards.detail.error"));
            return callout;
        },
        [message](SorvelCallout& callout, const QString&) { callout.setMessage(*message); });
    callout_->setVisible(shown.has_value());
}

// Sets the whole screen from the model's state, so it may run any number of times and in answer to
// any change. The one thing it remembers between runs is wasEditing_.
void FlashcardDetailView::refresh()
{
    const bool editing = model_->isEditing();
    const bool saving = model_->isSaving();
    const Flashcard& card = model_->card();
    const bool editable = FlashcardPlainText::isEditable(card);

    title_->setText(model_->isNew() ? flashcardsText("New Card") : flashcardsText("Card"));
    // Back needs somewhere to go: without a dismiss callback it stays hidden.
    back_->setVisible(!editing && bool(options_.dismiss));
    cancel_->setVisible(editing);
    cancel_->setEnabled(!saving);
    edit_->setVisible(!editing && editable);
    // During a save the form stays up with Cancel visible but disabled and the rings in place of
    // Save; afterwards Save returns if the card is still being edited.
    save_->setVisible(editing && !saving);
    saving_->setVisible(editing && saving);
    refreshCallout();

    // Loading gives way to editing, so a form that is being written is not hidden behind the
    // rings.
    const bool loading = model_->isLoading() && !editing;
    loading_->setVisible(loading);
    content_->setVisible(!loading);
    // One page at a time, so the hidden one's room is never shared out among the shown one's parts.
    cardView_->setVisible(!editing);
    form_->setVisible(editing);

    question_->card()->setHtml(model_->questionHTML());
    answer_->card()->setHtml(model_->answerHTML());
    extras_->card()->setHtml(model_->extrasHTML());
    // Extras are optional, so an empty side goes away together with its title rather than leaving
    // a blank panel.
    extras_->setVisible(!showsNothing(model_->extrasHTML()));
    const QList<QString> tags = visibleTags(card);
    tags_->setTags(tags);
    tags_->setVisible(!tags.isEmpty());
    // The lock line explains why Edit is missing: both hang on the same test, the one hiding where
    // the other shows. It stands on the card page and so is not seen while editing.
    lock_->setVisible(!editable);
    // The note speaks of tags already kept on the card, so a new card goes without it.
    kcNote_->setVisible(!model_->isNew());

    // Only the step into editing fills the form. Typing changes the model as well, and filling
    // again on such a change would throw the cursor to the start. A new card already in editing is
    // filled by the constructor's refresh.
    if (editing && !wasEditing_) {
        fillEditors();
        draftQuestion_->editor()->setFocus();
    }
    // Set after the test above; once editing ends it turns false, so the next Edit fills the form
    // from the drafts again.
    wasEditing_ = editing;
}

} // namespace sorvel
