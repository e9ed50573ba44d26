/*
 * Carries one card through showing, plain-text editing and saving. Loading sends the three sides
 * to the media repository and finishLoad takes them in together, unless a newer load or a cancel
 * has moved the generation counter on. Editing copies the card's text into drafts and into seeds;
 * save compares the two to tell edited sides from untouched ones and sends a document, and
 * finishSave folds the accepted result back into the card. The loading, editing and saving flags
 * decide which calls take effect, and views learn of changes through changed().
 */
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QPointer>
#include <algorithm>

namespace sorvel {

namespace {

// Serves as a marker as well as a message: setDraftQuestion and questionRefused recognise the
// refusal by comparing errorMessage_ with this text, so save must set exactly this one.
QString missingQuestionText() { return flashcardsText("Add a question before you save this card."); }

// A card without meta and a card whose meta has no tags both read as an empty list.
QList<QString> storedTags(const Flashcard& card)
{
    return card.meta && card.meta->tags ? *card.meta->tags : QList<QString>{};
}

} // namespace

FlashcardDetailError::FlashcardDetailError(Case errorCase)
    : Error(flashcardsText("Couldn't load this card's content.")), case_(errorCase)
{
}

FlashcardDetailViewModel::FlashcardDetailViewModel(FlashcardDetailInputs inputs, FlashcardDetailEnvironment environment,
                                                   QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), environment_(std::move(environment))
{
    // The parameters were moved from above, so only the members are read from here on.
    if (inputs_.card) {
        card_ = *inputs_.card;
        return;
    }
    isNew_ = true;
    // The id is made once, at opening, so saving again after a refusal sends the same card id.
    card_.id = randomUuidText(*environment_.random).toLower();
    card_.setId = inputs_.setId;
    // The new card has no sides yet, so isEditable accepts it and the drafts and seeds start
    // empty.
    beginEditing();
}

FlashcardDetailViewModel::~FlashcardDetailViewModel() = default;

void FlashcardDetailViewModel::setDraftQuestion(const QString& text)
{
    // Typing publishes nothing by itself, here or in the other draft setters; only clearing the
    // refusal below emits changed().
    draftQuestion_ = text;
    // The missing question, once typed, is no longer missing.
    if (errorMessage_ == missingQuestionText() && !text::isBlank(text)) {
        errorMessage_.reset();
        publish();
    }
}

void FlashcardDetailViewModel::setDraftAnswer(const QString& text)
{
    draftAnswer_ = text;
}

void FlashcardDetailViewModel::setDraftExtras(const QString& text)
{
    draftExtras_ = text;
}

void FlashcardDetailViewModel::setDraftTagsText(const QString& text)
{
    draftTagsText_ = text;
}

void FlashcardDetailViewModel::load(Done done)
{
    // `done` is not run in this case.
    if (isEditing_)
        return;
    loads_.cancelAll();
    // finishLoad compares this number with the one its load was started with, so a late result of
    // an older load is dropped.
    const quint64 generation = ++loadGeneration_;
    isLoading_ = true;
    errorMessage_.reset();
    publish();

    // Copied now because finishLoad judges the results against what was sent, not against what
    // card_ holds by then.
    const QList<QString> sides{card_.questionHTML.value_or(QString()), card_.answerHTML.value_or(QString()),
                               card_.extrasHTML.value_or(QString())};
    // The three sides resolve side by side; the first result to miss its siblings waits for them.
    auto hydrated = std::make_shared<QList<std::optional<QString>>>(3);
    auto media = inputs_.dependencies.mediaRepository;
    for (int i = 0; i < 3; ++i) {
        auto arrive = [this, generation, sides, hydrated, i, done](const QString& html) {
            (*hydrated)[i] = html;
            // An empty slot means a side is still under way. If the sides arrive in the order 2,
            // 0, 1, the first two calls return here and the third finishes the load.
            for (const auto& side : *hydrated)
                if (!side)
                    return;
            if (finishLoad(generation, sides, {*(*hydrated)[0], *(*hydrated)[1], *(*hydrated)[2]}) && done)
                done();
        };
        // The work takes copies and not the model, since it runs on the worker pool. Without a
        // media repository the HTML passes through unchanged. A side that fails arrives with its
        // stored HTML, so one failure does not leave the load waiting forever.
        loads_.add(runTask(
            this, [media, setId = inputs_.setId, html = sides[i]] { return media ? media->hydrateHTML(setId, html) : html; },
            arrive, [arrive, html = sides[i]](std::exception_ptr) { arrive(html); }));
    }
}

void FlashcardDetailViewModel::cancelLoad()
{
    loads_.cancelAll();
    // Results of the cancelled load no longer match, so they change nothing and its `done` never
    // runs.
    ++loadGeneration_;
    if (isLoading_) {
        isLoading_ = false;
        publish();
    }
}

bool FlashcardDetailViewModel::finishLoad(quint64 generation, const QList<QString>& sides, const QList<QString>& hydrated)
{
    if (generation != loadGeneration_)
        return false;
    // One side with content is enough to accept the load. Sides "<p>Q</p>", "", "" that come back
    // as three blanks are a failure, while three sides that were blank to begin with are a valid
    // empty card.
    const bool anyShown = std::any_of(hydrated.begin(), hydrated.end(), [](const QString& side) { return !text::isBlank(side); });
    const bool allEmpty = std::all_of(sides.begin(), sides.end(), [](const QString& side) { return text::isBlank(side); });
    if (anyShown || allEmpty) {
        sidesRead_ = true;
        questionHTML_ = hydrated[0];
        answerHTML_ = hydrated[1];
        extrasHTML_ = hydrated[2];
    } else {
        // The HTML shown before stays, and sidesRead_ is left as it was, so leaving an edit can
        // still trigger a first load.
        errorMessage_ = FeatureLog::userMessage(FlashcardDetailError(FlashcardDetailError::Case::hydrationFailed));
    }
    isLoading_ = false;
    publish();
    return true;
}

void FlashcardDetailViewModel::beginEditing()
{
    // Returns without publishing, so the caller sees no change for a card that cannot be edited.
    if (!FlashcardPlainText::isEditable(card_))
        return;
    draftQuestion_ = FlashcardPlainText::textFromHTML(card_.questionHTML.value_or(QString()));
    draftAnswer_ = FlashcardPlainText::textFromHTML(card_.answerHTML.value_or(QString()));
    draftExtras_ = FlashcardPlainText::textFromHTML(card_.extrasHTML.value_or(QString()));
    // Only the visible tags enter the draft; save passes the stored list to mergedTags next to the
    // edited one.
    draftTagsText_ = FlashcardTags::visibleTags(storedTags(card_)).join(QStringLiteral(", "));
    // The seeds are the converted text, not the HTML, so formatting lost in conversion does not
    // count as an edit: "<b>a</b>" gives draft "a" and seed "a".
    seededQuestion_ = draftQuestion_;
    seededAnswer_ = draftAnswer_;
    seededExtras_ = draftExtras_;
    seededTagsText_ = draftTagsText_;
    errorMessage_.reset();
    lastSaveWarnings_.clear();
    isEditing_ = true;
    publish();
}

bool FlashcardDetailViewModel::hasUnsavedEdits() const
{
    // Text changed and then typed back is no edit. The editing flag is needed because the drafts
    // outlive a cancelled edit.
    return isEditing_ && (draftQuestion_ != seededQuestion_ || draftAnswer_ != seededAnswer_ ||
                          draftExtras_ != seededExtras_ || draftTagsText_ != seededTagsText_);
}

void FlashcardDetailViewModel::cancelEditing()
{
    // finishSave still reads the drafts and seeds, and leaving now would let beginEditing
    // overwrite them.
    if (isSaving_)
        return;
    // Must be cleared before load() below, which does nothing while editing.
    isEditing_ = false;
    errorMessage_.reset();
    publish();
    // Opened straight into editing, the card's sides were never read for showing.
    if (!sidesRead_)
        load();
}

bool FlashcardDetailViewModel::questionRefused() const { return errorMessage_ == missingQuestionText(); }

void FlashcardDetailViewModel::save(Done done)
{
    // Neither this return nor the two refusals below run `done` or emit saveEnded(); those belong
    // to a save that was sent.
    if (!isEditing_ || isSaving_)
        return;
    const QList<QString> edited = FlashcardPlainText::parseTags(draftTagsText_);
    if (text::isBlank(draftQuestion_)) {
        errorMessage_ = missingQuestionText();
        publish();
        return;
    }
    // A save changes only what the learner edited: a side left as it was goes back as stored.
    const auto side = [this](const QString& type, const QString& draft, const QString& seeded) {
        FlashcardPlainText::DocumentSide made{draft};
        // When the stored document has no such section, storedSection stays empty and the side is
        // built from its text after all.
        if (draft == seeded)
            made.storedSection = FlashcardPlainText::storedSection(card_.docJSON, type);
        return made;
    };
    const std::optional<QString> document =
        FlashcardPlainText::documentJSON(side(QStringLiteral("front"), draftQuestion_, seededQuestion_),
                                         side(QStringLiteral("back"), draftAnswer_, seededAnswer_),
                                         side(QStringLiteral("extras"), draftExtras_, seededExtras_));
    // Happens when an edited side holds an unpaired surrogate. The drafts stay and nothing is
    // sent.
    if (!document) {
        errorMessage_ = flashcardsText("The card content could not be prepared.");
        publish();
        return;
    }
    const QList<QString> tags = FlashcardTags::mergedTags(edited, storedTags(card_));
    // Set before the task starts, so a second save() returns at the guard above until this one has
    // ended.
    isSaving_ = true;
    errorMessage_.reset();
    lastSaveWarnings_.clear();
    publish();

    auto end = [this, done] {
        if (done)
            done();
        emit saveEnded();
    };
    // Not kept with the loads: once sent, a save is never cancelled.
    runTask(
        this,
        [repository = inputs_.dependencies.flashcardsRepository, setId = inputs_.setId, cardId = card_.id,
         document = *document, tags] { return repository->saveCard(setId, cardId, document, tags); },
        [this, document = *document, tags, end](const FlashcardSaveResult& result) {
            // finishSave calls onSaved and emits changed(), and either may destroy the model;
            // `end` uses it, so it runs only if the model is still there.
            const QPointer<FlashcardDetailViewModel> self(this);
            finishSave(result, document, tags);
            if (self)
                end();
        },
        [this, end](std::exception_ptr error) {
            // Editing stays on with the drafts untouched, so the learner can save again.
            errorMessage_ = FeatureLog::userMessage(error);
            isSaving_ = false;
            publish();
            end();
        });
}

void FlashcardDetailViewModel::finishSave(const FlashcardSaveResult& result, const QString& documentJSON,
                                          const QList<QString>& tags)
{
    // A refused save keeps the learner's drafts: taking it as saved would throw the edit away.
    if (!result.ok) {
        errorMessage_ = flashcardsText("The card could not be saved.");
        isSaving_ = false;
        publish();
        return;
    }
    // Changes are gathered in a copy, and card_ is replaced in one step further down.
    Flashcard saved = card_;
    saved.docJSON = documentJSON;
    // With stored "<h2>Cell</h2>" the seed is "Cell": an unchanged draft keeps the heading, while
    // "Cells" becomes "<p>Cells</p>". A side with no stored HTML is made from its draft too, so
    // all three sides have a value afterwards.
    const auto sideHTML = [](const std::optional<QString>& stored, const QString& draft, const QString& seeded) {
        return stored && draft == seeded ? *stored : FlashcardPlainText::htmlFromText(draft);
    };
    saved.questionHTML = sideHTML(card_.questionHTML, draftQuestion_, seededQuestion_);
    saved.answerHTML = sideHTML(card_.answerHTML, draftAnswer_, seededAnswer_);
    saved.extrasHTML = sideHTML(card_.extrasHTML, draftExtras_, seededExtras_);
    // The tags live in the meta, so a card without one gets one under its own id.
    if (!saved.meta) {
        CardMeta meta;
        meta.id = saved.id;
        saved.meta = meta;
    }
    saved.meta->tags = tags;
    // A side shown as read and not edited stays as shown.
    const auto shown = [this](QString& html, const QString& made, const QString& draft, const QString& seeded) {
        // The shown HTML has its media resolved and the stored HTML may not, so an untouched side
        // is not replaced. If the sides were never read there is nothing to keep, and the saved
        // HTML is shown.
        if (!(sidesRead_ && draft == seeded))
            html = made;
    };
    shown(questionHTML_, *saved.questionHTML, draftQuestion_, seededQuestion_);
    shown(answerHTML_, *saved.answerHTML, draftAnswer_, seededAnswer_);
    shown(extrasHTML_, *saved.extrasHTML, draftExtras_, seededExtras_);
    card_ = saved;
    sidesRead_ = true;
    lastSavedAt_ = environment_.clock->now();
    lastSaveWarnings_ = result.warnings;
    isEditing_ = false;
    if (inputs_.onSaved) {
        // The callback may close the screen and destroy the model, after which no member may be
        // touched. It runs after the new state is in place but with isSaving_ still set, and it is
        // given the local copy, which outlives the model.
        const QPointer<FlashcardDetailViewModel> self(this);
        inputs_.onSaved(saved);
        if (!self)
            return;
    }
    isSaving_ = false;
    publish();
}

} // namespace sorvel
