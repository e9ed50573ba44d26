#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

namespace sorvel {

// A text folded for matching that ignores case and accents (text::foldedForSearch, one
// user-perceived character at a time), where every folded unit remembers the character of the
// source it came from, so a match in the folded text maps back to the source.
class FoldedText {
public:
    enum class Form {
        // Every character folded.
        everything,
        // Leading and trailing white space dropped, every inner run of it one space.
        collapsedWhitespace,
        // Only letters, marks and digits kept.
        lettersAndDigits,
    };

    static FoldedText make(QStringView source, Form form = Form::everything);

    // The three forms of one source, each equal to its own make(): the source is split into
    // characters and each is folded once for all three.
    struct AllForms;
    static AllForms makeAll(QStringView source);

    const QString& text() const { return folded_; }
    // The number of characters (grapheme clusters) of the source.
    qsizetype characterCount() const { return starts_.size() - 1; }
    // The source's UTF-16 offset where character `index` starts (characterCount() gives the end).
    qsizetype characterStart(qsizetype index) const { return starts_[index]; }
    // The source characters [first, last) that the folded units [from, to) came from; none for an
    // empty or out-of-range stretch.
    std::optional<std::pair<qsizetype, qsizetype>> characters(qsizetype from, qsizetype to) const;
    // The same stretch in UTF-16 units of the source.
    std::optional<std::pair<qsizetype, qsizetype>> sourceRange(qsizetype from, qsizetype to) const;
    // The number of folded units that come from the source characters before `character`.
    qsizetype foldedStart(qsizetype character) const;

private:
    class Builder;

    QString folded_;
    // For each folded unit, the first and one-past-last source character it stands for.
    QList<std::pair<qsizetype, qsizetype>> origin_;
    QList<qsizetype> starts_{0};
};

struct FoldedText::AllForms {
    FoldedText everything;
    FoldedText collapsedWhitespace;
    FoldedText lettersAndDigits;
};

} // namespace sorvel
