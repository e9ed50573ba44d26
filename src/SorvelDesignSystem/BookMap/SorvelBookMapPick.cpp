/*
 * Turns the embedder's picked set into marks and turns a toggle into a new set. Every method is
 * const: `selected` is only read, and `apply` sends a changed copy out through `onChange`. A
 * second toggle made before the new pick comes back therefore starts from the old set again.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapPick.h"

namespace sorvel {

std::optional<SorvelBookMapPickMark> SorvelBookMapPick::rowMark(const BookMapRow& row, const BookMapFile& file) const
{
    if (granularity == Granularity::chapter || file.chapterSource == BookMapChapterSource::wait)
        return std::nullopt;
    return selected.contains(row.id) ? SorvelBookMapPickMark::on : SorvelBookMapPickMark::off;
}

std::optional<SorvelBookMapPickMark> SorvelBookMapPick::chapterMark(const BookMapChapter& chapter,
                                                                    const BookMapFile& file) const
{
    if (granularity == Granularity::chapter) {
        if (!chapter.startPage || !chapter.endPage)
            return std::nullopt;
        return selected.contains(chapter.id) ? SorvelBookMapPickMark::on : SorvelBookMapPickMark::off;
    }
    if (file.chapterSource == BookMapChapterSource::wait || chapter.rows.isEmpty())
        return std::nullopt;
    // Counts the chapter's own rows, so picked ids from elsewhere do not matter. Of three rows,
    // none picked gives off, one or two give mixed and three give on.
    qsizetype picked = 0;
    for (const BookMapRow& row : chapter.rows)
        picked += selected.contains(row.id) ? 1 : 0;
    if (picked == 0)
        return SorvelBookMapPickMark::off;
    return picked == chapter.rows.size() ? SorvelBookMapPickMark::on : SorvelBookMapPickMark::mixed;
}

void SorvelBookMapPick::toggleChapter(const BookMapChapter& chapter, const BookMapFile& file) const
{
    // The mark decides both whether anything happens and in which direction: mixed adds, so one
    // picked row of three becomes three.
    const auto mark = chapterMark(chapter, file);
    if (!mark)
        return;
    QList<QString> ids;
    if (granularity == Granularity::chapter) {
        ids.append(chapter.id);
    } else {
        ids.reserve(chapter.rows.size());
        for (const BookMapRow& row : chapter.rows)
            ids.append(row.id);
    }
    apply(ids, *mark != SorvelBookMapPickMark::on);
}

void SorvelBookMapPick::toggleRow(const BookMapRow& row, const BookMapFile& file) const
{
    // The same condition under which `rowMark` gives no mark.
    if (granularity != Granularity::section || file.chapterSource == BookMapChapterSource::wait)
        return;
    apply({row.id}, !selected.contains(row.id));
}

void SorvelBookMapPick::apply(const QList<QString>& ids, bool insert) const
{
    QSet<QString> next = selected;
    for (const QString& id : ids) {
        if (insert)
            next.insert(id);
        else
            next.remove(id);
    }
    // Without a handler the new set is dropped and the marks stay.
    if (onChange)
        onChange(next);
}

} // namespace sorvel
