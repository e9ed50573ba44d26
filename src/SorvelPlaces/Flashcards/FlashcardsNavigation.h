#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Where the flashcards tab is, as one value: the screens pushed over the shelf and the sheets over
// them. Each way in sets its part; closing a screen or a sheet clears its part; the tab brings what
// it shows in line with the value.
struct FlashcardsNavigation {
    // The screens the tab pushes over its shelf, in the order they stack.
    enum class Screen { planOrLinkReviewer, browseAll, ankiImport, pdfUpload, autoStartReviewer, tileReviewer, headerReviewer };
    // The sheets it presents, in the order they attach. The tutorial is the shelf's own: it shows
    // while nothing else does (`showsOnlyTheShelf`).
    enum class Sheet { drawer, newCard, tutorial, generation, addCards, occlusion };
    static const QList<Screen>& screens();
    static const QList<Sheet>& sheets();

    // A plan task's review (with the plan's reset generation it was offered under), or a link's.
    std::optional<QString> planTaskId;
    std::optional<qint64> observedGeneration;
    bool reviewFromLink = false;
    bool browseAll = false;
    bool ankiImport = false;
    bool pdfUpload = false;
    // Today's review, started at once; "Study more" raises its new-card target.
    bool autoStartReview = false;
    std::optional<qint64> studyMoreTarget;
    // One tile's review.
    std::optional<FlashcardShelfTile> reviewTile;
    // The review offered while there is no shelf yet.
    bool headerReview = false;

    std::optional<FlashcardShelfTile> drawerTile;
    bool newCard = false;
    bool generation = false;
    // The file a generation starts from; none: the learner picks.
    std::optional<QString> generationFileHash;
    bool addCards = false;
    std::optional<SetFile> occlusionFile;

    // Whether the screen is pushed, the sheet presented (the tutorial: never by this value).
    bool wants(Screen screen) const;
    bool wants(Sheet sheet) const;
    // The screen or sheet went (its Back, its close, the learner's Escape).
    void clear(Screen screen);
    void clear(Sheet sheet);
    // The tab's first screen again: the list and the uploads give way, a review under way stays.
    // False when nothing gave way.
    bool returnToFirstScreen();
    // Nothing is pushed or presented: the shelf alone shows (and its tutorial may).
    bool showsOnlyTheShelf() const;

    bool operator==(const FlashcardsNavigation&) const = default;
};

} // namespace sorvel
