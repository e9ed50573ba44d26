#pragma once

#include "SorvelDesignSystem/BookMap/SorvelBookMapPick.h"

#include <QList>
#include <QString>
#include <QTimeZone>
#include <array>
#include <optional>

namespace sorvel {

// The texts the book map's rows and chapter headers compose. Titles and tag texts are shown
// verbatim; the rest is looked up in the "BookMap" context.
struct SorvelBookMapText {
    // One chip of a row; `key` names it within its row.
    struct Tag {
        QString key;
        QString text;
        bool brand = false; // drawn in the accent colours
        bool operator==(const Tag&) const = default;
    };

    // Today, then the hold ("Held until <weekday, month, day>" or "Suspended"), the finish-by day,
    // in focus; at most one of each.
    static QList<Tag> tags(const BookMapRow& row, const QTimeZone& zone);
    // The state's word with "Due" after it when due, joined with " · "; `unknown` has no word.
    static QString stateLabel(const BookMapRow& row);
    // The day as the locale writes a short date (abbreviated month and day, and the abbreviated
    // weekday when asked); a key that does not parse comes back unchanged.
    static QString shortDate(const QString& dayKey, const QTimeZone& zone, bool withWeekday);
    // "p. <page>": the printed page, else the 0-based start page plus one; nothing without either.
    static std::optional<QString> pageLabel(std::optional<qint64> printedPage, std::optional<qint64> startPage);
    // "Left out" for off, "In plan" for on and mixed.
    static QString pickLabel(SorvelBookMapPickMark mark);
    // The state label followed by every tag's text, empty parts dropped, joined with ", ".
    static QString rowAccessibleValue(const BookMapRow& row, const QList<Tag>& tags);

    // The sections of known state (new, read, checked, solid); summary and bar need one at least.
    static qint64 knownCount(const BookMapSummary& summary);
    // "<total> sections · <total - new> read · <due> due", or nothing without a known section.
    static std::optional<QString> chapterSummary(const BookMapSummary& summary);
    // The widths of the solid, checked and read segments of a bar `width` wide.
    static std::array<qreal, 3> barSegments(const BookMapSummary& summary, qreal width);
};

} // namespace sorvel
