#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace sorvel {

// One run of inline markdown after parsing: its visible text and how it is drawn.
struct InlineRun {
    static constexpr unsigned plain = 0, strong = 1, emphasis = 2, code = 4, strikethrough = 8;

    InlineRun() = default;
    InlineRun(QString text, unsigned styles = plain, QString link = {}, int object = -1)
        : text(std::move(text)), styles(styles), link(std::move(link)), object(object)
    {
    }

    QString text;
    unsigned styles = plain;
    QString link;    // destination of a link, empty outside links
    int object = -1; // index of the embedded object this one-character run stands for, or -1

    bool operator==(const InlineRun&) const = default;
};

// Inline-only markdown (emphasis, strong, code spans, strikethrough, links, autolinks, escapes,
// character references, hard breaks): block syntax ("# x", "- x", "1. x", "> x", indented lines,
// fences, raw HTML) stays text, and line breaks and runs of spaces stay as written.
namespace InlineMarkdown {

// `objectPositions` are positions in `text` (ascending) of characters that stand for embedded
// objects; each comes out as a run of its own whose `object` is its index in that list, wherever
// markdown leaves it visible. Adjacent runs with the same look are merged.
QList<InlineRun> parse(QStringView text, const QList<qsizetype>& objectPositions = {});

// The visible text of the runs.
QString plainText(const QList<InlineRun>& runs);

} // namespace InlineMarkdown

} // namespace sorvel

Q_DECLARE_TYPEINFO(sorvel::InlineRun, Q_RELOCATABLE_TYPE);
