/*
 * Turns the navigation value's separate flags and optionals into one yes-or-no answer per screen
 * and per sheet, and back into cleared fields. The two ordered lists let the tab loop over
 * everything it could show; `wants` decides what should be up and `clear` resets what that answer
 * reads. The two must stay in step: a field that `wants` reads and `clear` leaves set would bring
 * the screen straight back.
 */
#include "SorvelPlaces/Flashcards/FlashcardsNavigation.h"

#include <algorithm>

namespace sorvel {

const QList<FlashcardsNavigation::Screen>& FlashcardsNavigation::screens()
{
    static const QList<Screen> order{Screen::planOrLinkReviewer, Screen::browseAll,         Screen::ankiImport,  Screen::pdfUpload,
                                     Screen::autoStartReviewer,  Screen::tileReviewer,      Screen::headerReviewer};
    return order;
}

const QList<FlashcardsNavigation::Sheet>& FlashcardsNavigation::sheets()
{
    static const QList<Sheet> order{Sheet::drawer, Sheet::newCard, Sheet::tutorial, Sheet::generation, Sheet::addCards, Sheet::occlusion};
    return order;
}

bool FlashcardsNavigation::wants(Screen screen) const
{
    switch (screen) {
    case Screen::planOrLinkReviewer: return planTaskId.has_value() || reviewFromLink;
    case Screen::browseAll: return browseAll;
    case Screen::ankiImport: return ankiImport;
    case Screen::pdfUpload: return pdfUpload;
    case Screen::autoStartReviewer: return autoStartReview;
    case Screen::tileReviewer: return reviewTile.has_value();
    case Screen::headerReviewer: return headerReview;
    }
    return false;
}

bool FlashcardsNavigation::wants(Sheet sheet) const
{
    switch (sheet) {
    case Sheet::drawer: return drawerTile.has_value();
    case Sheet::newCard: return newCard;
    // Answering true here would also make `showsOnlyTheShelf` false, and the tab could then not
    // show the tutorial at all.
    case Sheet::tutorial: return false;
    case Sheet::generation: return generation;
    case Sheet::addCards: return addCards;
    case Sheet::occlusion: return occlusionFile.has_value();
    }
    return false;
}

void FlashcardsNavigation::clear(Screen screen)
{
    switch (screen) {
    case Screen::planOrLinkReviewer:
        // The observed generation stays until the next plan task's payload.
        planTaskId.reset();
        reviewFromLink = false;
        break;
    case Screen::browseAll: browseAll = false; break;
    case Screen::ankiImport: ankiImport = false; break;
    case Screen::pdfUpload: pdfUpload = false; break;
    // `studyMoreTarget` stays set, so whoever starts the next review sets or resets it first.
    case Screen::autoStartReviewer: autoStartReview = false; break;
    case Screen::tileReviewer: reviewTile.reset(); break;
    case Screen::headerReviewer: headerReview = false; break;
    }
}

void FlashcardsNavigation::clear(Sheet sheet)
{
    switch (sheet) {
    case Sheet::drawer: drawerTile.reset(); break;
    case Sheet::newCard: newCard = false; break;
    case Sheet::tutorial: break;
    // `generationFileHash` stays too; each way into a generation sets or resets it.
    case Sheet::generation: generation = false; break;
    case Sheet::addCards: addCards = false; break;
    case Sheet::occlusion: occlusionFile.reset(); break;
    }
}

bool FlashcardsNavigation::returnToFirstScreen()
{
    // Sheets are not looked at: with just a drawer open this returns false and changes nothing.
    if (!browseAll && !ankiImport && !pdfUpload)
        return false;
    browseAll = ankiImport = pdfUpload = false;
    return true;
}

bool FlashcardsNavigation::showsOnlyTheShelf() const
{
    return std::none_of(screens().cbegin(), screens().cend(), [this](Screen screen) { return wants(screen); })
        && std::none_of(sheets().cbegin(), sheets().cend(), [this](Sheet sheet) { return wants(sheet); });
}

} // namespace sorvel
