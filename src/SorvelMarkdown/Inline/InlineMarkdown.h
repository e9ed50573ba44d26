#pragma once

#include "SorvelMarkdown/Support/SourceText.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <span>

namespace sorvel {

// One run of inline markdown after parsing: its visible text and how it is drawn. The text is a
// stretch of the parsed text wherever the parsed text holds it as it is.
struct InlineRun {
    static constexpr unsigned plain = 0, strong = 1, emphasis = 2, code = 4, strikethrough = 8;

    InlineRun() = default;
    InlineRun(SourceText text, unsigned styles = plain, QString link = {}, int object = -1)
        : text(std::move(text)), link(std::move(link)), styles(styles), object(object)
    {
    }

    // The two strings first, so that the two numbers share the last eight bytes.
    SourceText text;
    QString link; // destination of a link, empty outside links
    unsigned styles = plain;
    int object = -1; // index of the embedded object this one-character run stands for, or -1

    bool operator==(const InlineRun&) const = default;
};

// Runs held in place up to two, as most texts make (one plain run, or a text and a formula), so a
// view reading many short texts allocates nothing for them.
using InlineRuns = QVarLengthArray<InlineRun, 2>;

// Inline-only markdown (emphasis, strong, code spans, strikethrough, links, autolinks, escapes,
// character references, hard breaks): block syntax ("# x", "- x", "1. x", "> x", indented lines,
// fences, raw HTML) stays text, and line breaks and runs of spaces stay as written.
namespace InlineMarkdown {

// `objectPositions` are positions in `text` (ascending) of characters that stand for embedded
// objects; each comes out as a run of its own whose `object` is its index in that list, wherever
// markdown leaves it visible. Adjacent runs with the same look are merged.
QList<InlineRun> parse(const SourceText& text, const QList<qsizetype>& objectPositions = {});
QList<InlineRun> parse(SourceText&& text, const QList<qsizetype>& objectPositions = {});
inline QList<InlineRun> parse(const QString& text, const QList<qsizetype>& objectPositions = {})
{
    return parse(SourceText(text), objectPositions);
}
// Copied once, so that the runs can share it.
inline QList<InlineRun> parse(QStringView text, const QList<qsizetype>& objectPositions = {})
{
    return parse(SourceText(text.toString()), objectPositions);
}
// The same runs, put in `runs` in place of what it held.
void parse(const SourceText& text, const QList<qsizetype>& objectPositions, InlineRuns& runs);
void parse(SourceText&& text, const QList<qsizetype>& objectPositions, InlineRuns& runs);

// The run of the embedded object with that index, plain and outside links.
InlineRun objectRun(int object);

// The visible text of the runs.
QString plainText(std::span<const InlineRun> runs);

} // namespace InlineMarkdown

} // namespace sorvel

Q_DECLARE_TYPEINFO(sorvel::InlineRun, Q_RELOCATABLE_TYPE);
