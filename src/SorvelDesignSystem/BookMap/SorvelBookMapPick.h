#pragma once

#include "SorvelDomain/Library/BookMap.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// wait: the files are still being prepared and chapters open in the reader by their pages;
// browse: the normal map; pick: sections or chapters are picked.
enum class SorvelBookMapMode { wait, browse, pick };

// The box of a picked (on), unpicked (off) or partly picked (mixed) chapter or row.
enum class SorvelBookMapPickMark { on, off, mixed };

// What the embedder lets the learner pick. The embedder owns `selected`: every toggle hands it the
// whole new set, and the marks change only once it passes a new pick back. All marks and toggles
// work on the chapters and rows as shown, after filter and search.
struct SorvelBookMapPick {
    enum class Granularity { section, chapter };
    Granularity granularity = Granularity::section;
    QSet<QString> selected{};
    // Receives the whole new picked set after each change.
    std::function<void(const QSet<QString>&)> onChange{};
    // Rows and headers say "In plan" / "Left out", and the toolbar counts nothing picked.
    bool includeLabels = false;

    // Nothing at chapter granularity and in files still waiting for their sections.
    std::optional<SorvelBookMapPickMark> rowMark(const BookMapRow& row, const BookMapFile& file) const;
    // At chapter granularity only chapters with both pages; at section granularity by how many of
    // its (shown) rows are picked, nothing for a chapter without rows or in a waiting file.
    std::optional<SorvelBookMapPickMark> chapterMark(const BookMapChapter& chapter, const BookMapFile& file) const;
    // Adds (off, mixed) or removes (on) the chapter, or its shown rows; nothing without a mark.
    void toggleChapter(const BookMapChapter& chapter, const BookMapFile& file) const;
    void toggleRow(const BookMapRow& row, const BookMapFile& file) const;
    // Hands `onChange` the set with the ids added or removed, also when nothing changed.
    void apply(const QList<QString>& ids, bool insert) const;
};

} // namespace sorvel
