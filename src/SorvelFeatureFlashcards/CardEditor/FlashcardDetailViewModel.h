#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// Every side of a card that had content came back blank from hydration.
class FlashcardDetailError : public Error {
public:
    enum class Case { hydrationFailed };
    explicit FlashcardDetailError(Case errorCase);
    Case errorCase() const { return case_; }

private:
    Case case_;
};

// What the card editor is opened for. Without a card it creates one.
struct FlashcardDetailInputs {
    FlashcardsFeatureDependencies dependencies;
    QString setId;
    std::optional<Flashcard> card;
    // Told about every successful save, with the saved card.
    std::function<void(const Flashcard&)> onSaved;
};

// Time for the save stamp and randomness for a new card's id.
struct FlashcardDetailEnvironment {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
};

// The state behind the card editor: one card of one subject, shown with its media resolved, or
// edited as plain text (the three sides and the visible tags) and saved back as a card document.
// Cards with media, tables, math, code or blanks are never edited. Lives on the GUI thread; the
// repository calls run on the worker pool and a load's results arrive only while the model lives.
// Emits changed() after every change of what it publishes.
class FlashcardDetailViewModel : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    // A new card starts in editing with empty drafts; an existing one in viewing.
    FlashcardDetailViewModel(FlashcardDetailInputs inputs, FlashcardDetailEnvironment environment,
                             QObject* parent = nullptr);
    ~FlashcardDetailViewModel() override;

    const QString& setId() const { return inputs_.setId; }
    bool isNew() const { return isNew_; }
    const Flashcard& card() const { return card_; }
    bool isLoading() const { return isLoading_; }
    bool isEditing() const { return isEditing_; }
    bool isSaving() const { return isSaving_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The last save was refused for the empty question, which its message names.
    bool questionRefused() const;
    const QString& questionHTML() const { return questionHTML_; }
    const QString& answerHTML() const { return answerHTML_; }
    const QString& extrasHTML() const { return extrasHTML_; }
    const std::optional<QDateTime>& lastSavedAt() const { return lastSavedAt_; }
    const QList<QString>& lastSaveWarnings() const { return lastSaveWarnings_; }
    const QString& draftQuestion() const { return draftQuestion_; }
    const QString& draftAnswer() const { return draftAnswer_; }
    const QString& draftExtras() const { return draftExtras_; }
    const QString& draftTagsText() const { return draftTagsText_; }
    // Editing, with a draft that differs from what editing began with.
    bool hasUnsavedEdits() const;

    void setDraftQuestion(const QString& text);
    void setDraftAnswer(const QString& text);
    void setDraftExtras(const QString& text);
    void setDraftTagsText(const QString& text);

    // Resolves the three sides' media for display; does nothing while editing. A newer load, or
    // cancelLoad, drops an older one's results. `done` runs when it ended (not when dropped).
    void load(Done done = {});
    void cancelLoad();
    // Fills the drafts from the card and starts editing, when the card may be edited.
    void beginEditing();
    // Leaves editing, unless a save runs; the drafts stay until editing begins again.
    void cancelEditing();
    // Checks and stores the drafts. Runs to its end even when the screen goes; saveEnded() follows.
    void save(Done done = {});

signals:
    void changed();
    void saveEnded();

private:
    void publish() { emit changed(); }
    // False when a newer load (or a cancel) came since.
    bool finishLoad(quint64 generation, const QList<QString>& sides, const QList<QString>& hydrated);
    void finishSave(const FlashcardSaveResult& result, const QString& documentJSON, const QList<QString>& tags);

    FlashcardDetailInputs inputs_;
    FlashcardDetailEnvironment environment_;
    bool isNew_ = false;
    Flashcard card_;
    bool isLoading_ = false;
    // The sides shown have been read (or saved) at least once.
    bool sidesRead_ = false;
    bool isEditing_ = false;
    bool isSaving_ = false;
    std::optional<QString> errorMessage_;
    QString questionHTML_;
    QString answerHTML_;
    QString extrasHTML_;
    std::optional<QDateTime> lastSavedAt_;
    QList<QString> lastSaveWarnings_;
    QString draftQuestion_;
    QString draftAnswer_;
    QString draftExtras_;
    QString draftTagsText_;
    // The texts editing began with, which a draft is compared with.
    QString seededQuestion_;
    QString seededAnswer_;
    QString seededExtras_;
    QString seededTagsText_;
    quint64 loadGeneration_ = 0;
    TaskBag loads_;
};

} // namespace sorvel
