#pragma once

#include "SorvelDomain/SetFiles/SavedExhibit.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"

#include <QWidget>

namespace sorvel {

class SavedExhibitContentView;
class SavedExhibitsLibraryViewModel;

// A saved exhibit's title: its caption, "Saved table" for a table, its alt text when that is more
// than three characters and no mere file name, else "Saved exhibit".
QString savedExhibitDisplayTitle(const SavedExhibit& exhibit);
// "<file name or Document> · Page N".
QString savedExhibitSourceLine(const SavedExhibit& exhibit);
// "#a  #b".
QString savedExhibitTagLine(const SavedExhibit& exhibit);

// One exhibit of the library: a thumbnail beside its title, place, note and tags.
class SavedExhibitRow : public QWidget {
    Q_OBJECT
public:
    SavedExhibitRow(const SavedExhibit& exhibit, SavedExhibitsLibraryViewModel& viewModel, OcrImageSource images,
                    QWidget* parent = nullptr);

    SavedExhibitContentView* thumbnail() const { return thumbnail_; }

private:
    SavedExhibitContentView* thumbnail_;
};

} // namespace sorvel
