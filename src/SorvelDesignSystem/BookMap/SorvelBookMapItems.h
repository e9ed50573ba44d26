#pragma once

#include "SorvelDesignSystem/BookMap/SorvelBookMapText.h"

#include <QRectF>
#include <QSizeF>
#include <QTimeZone>
#include <optional>

class QPainter;

namespace sorvel {

// The state dot at the start of a section row, 14 by 14: a dashed ring while held, else a ring
// (new, unknown) or an accent disc that deepens from read to solid; a highlight ring when due.
struct SorvelBookMapDot {
    CoverageMapState state = CoverageMapState::unknown;
    bool held = false;
    bool due = false;

    static constexpr qreal side = 14;
    void paint(QPainter& painter, const QRectF& frame) const;
    bool operator==(const SorvelBookMapDot&) const = default;
};

// The box of a pick mark: a filled check, an empty square or a filled minus.
struct SorvelBookMapPickBox {
    SorvelBookMapPickMark mark = SorvelBookMapPickMark::off;

    QString symbol() const;
    static qreal side();
    void paint(QPainter& painter, const QRectF& frame) const;
};

// One section line: a dot or a pick box, the title, a pick label or trailing dot, up to `tagLimit`
// tag chips and a count of the rest, and the page. Lines that compare equal are not redrawn.
struct SorvelBookMapRow {
    BookMapRow row{};
    bool indented = false;
    std::optional<SorvelBookMapPickMark> pickMark{};
    bool includeLabels = false;
    int tagLimit = 2;
    QTimeZone timeZone{};

    bool operator==(const SorvelBookMapRow&) const = default;

    QString accessibleValue() const;
    bool selected() const { return pickMark == SorvelBookMapPickMark::on; }
    QString identifier() const { return QStringLiteral("bookMap.row.") + row.id; }
    qreal height() const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

// One chapter line: a pick box (with `hasPick`), the chevron, the title over its summary, the
// chapter bar, a pick label and the page, on the background with a rule below. Its actions are the
// browser's: `hasPick` stands for whether it offers one.
struct SorvelBookMapChapterHeader {
    BookMapChapter chapter{};
    bool expanded = false;
    std::optional<SorvelBookMapPickMark> pickMark{};
    bool includeLabels = false;
    bool showsBar = true;
    bool hasPick = false;

    bool operator==(const SorvelBookMapChapterHeader&) const = default;

    // "Expanded" or "Collapsed" for a chapter with rows, else empty.
    QString accessibleValue() const;
    QString accessibleLabel() const;
    QString identifier() const { return QStringLiteral("bookMap.chapter.") + chapter.id; }
    QString pickIdentifier() const { return QStringLiteral("bookMap.pick.") + chapter.id; }
    bool showsPickButton() const { return pickMark && hasPick; }
    // The 44-point square of the pick button, when there is one.
    std::optional<QRectF> pickRect(const QRectF& rect) const;
    qreal height() const;
    void paint(QPainter& painter, const QRectF& rect) const;
};

// The space around every line of the map.
inline constexpr qreal bookMapInset = 16;
inline constexpr qreal bookMapSpacing = 10;
inline constexpr qreal bookMapIndent = 32;
inline constexpr qreal bookMapMinimumHeight = 44;

} // namespace sorvel
