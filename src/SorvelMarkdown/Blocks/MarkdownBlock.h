#pragma once

#include "SorvelMarkdown/Support/SourceText.h"

#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringView>

#include <new>
#include <span>

namespace sorvel {

struct MarkdownListItem {
    SourceText text; // after the marker, trimmed, continuation lines appended
    int depth = 0;  // 0 to 3
    QString marker; // "•", "◦" or the item's number followed by "."

    bool operator==(const MarkdownListItem&) const = default;
};

// A table's header and rows, every row exactly as wide as the header. Its cells, the header's first
// and then each row's, and its alignments are kept in one shared allocation, never changed once
// made: copies of a table share it.
class MarkdownTable {
public:
    enum class Alignment { leading, center, trailing };
    using Cells = std::span<const SourceText>;
    using Alignments = std::span<const Alignment>;

    MarkdownTable() = default;
    // Rows wider than the header are cut to it, narrower ones padded with empty cells.
    MarkdownTable(const QList<SourceText>& header, const QList<Alignment>& alignments, const QList<QList<SourceText>>& rows = {});

    Cells header() const { return d_ ? Cells(d_->cells(), size_t(d_->columns)) : Cells(); }
    qsizetype rowCount() const { return d_ ? d_->rows : 0; }
    Cells row(qsizetype row) const
    {
        return d_ ? Cells(d_->cells() + (row + 1) * d_->columns, size_t(d_->columns)) : Cells();
    }
    // One per delimiter cell, not matched to the header.
    Alignments alignments() const { return d_ ? Alignments(d_->alignments(), size_t(d_->alignmentCount)) : Alignments(); }

    bool operator==(const MarkdownTable& other) const;

    // Fills a table's one allocation in place, as the block parse does.
    struct Builder;

private:
    // The counts, then the cells, then the alignments.
    struct Data : QSharedData {
        qsizetype columns = 0;
        qsizetype rows = 0;
        qsizetype alignmentCount = 0;

        SourceText* cells() const { return reinterpret_cast<SourceText*>(const_cast<Data*>(this) + 1); }
        Alignment* alignments() const { return reinterpret_cast<Alignment*>(cells() + columns * (rows + 1)); }
        // Every cell empty, every alignment leading.
        static Data* make(qsizetype columns, qsizetype rows, qsizetype alignmentCount);
        ~Data();
        // The allocation `make` made.
        static void operator delete(void* memory) { ::operator delete(memory); }

    private:
        Data() = default;
    };

    QExplicitlySharedDataPointer<const Data> d_;
};

// One block of the product's markdown dialect. Blocks do not nest; inline markup and math stay
// verbatim in the texts, which are stretches of the parsed text wherever it holds them as they are.
struct MarkdownBlock {
    enum class Kind : quint8 { paragraph, heading, list, quote, code, math, table, rule };

    Kind kind = Kind::paragraph;

private:
    // Beside the kind, in the room before the level, so the block stays 40 bytes: which of the
    // parts below the block holds, its own record rather than its kind (a field anyone may set).
    bool holdsTable_ = false;

public:
    int level = 0; // heading
    SourceText text; // paragraph, heading, quote, code and math

    using Items = std::span<const MarkdownListItem>;

    MarkdownBlock() : list_() {}
    MarkdownBlock(const MarkdownBlock& other)
        : kind(other.kind), holdsTable_(other.holdsTable_), level(other.level), text(other.text)
    {
        makeParts(other);
    }
    MarkdownBlock(MarkdownBlock&& other) noexcept
        : kind(other.kind), holdsTable_(other.holdsTable_), level(other.level), text(std::move(other.text))
    {
        makeParts(std::move(other));
    }
    MarkdownBlock& operator=(const MarkdownBlock& other)
    {
        if (this != &other)
            *this = MarkdownBlock(other);
        return *this;
    }
    MarkdownBlock& operator=(MarkdownBlock&& other) noexcept
    {
        if (this != &other) {
            kind = other.kind;
            level = other.level;
            text = std::move(other.text);
            destroyParts();
            holdsTable_ = other.holdsTable_;
            makeParts(std::move(other));
        }
        return *this;
    }
    ~MarkdownBlock() { destroyParts(); }

    // Empty unless the block is of that kind. A list's items are the block's: they last as long as
    // a copy of it does.
    Items items() const;
    const MarkdownTable& table() const;

    static MarkdownBlock paragraph(SourceText text) { return withText(Kind::paragraph, std::move(text)); }
    static MarkdownBlock heading(int level, SourceText text)
    {
        MarkdownBlock block = withText(Kind::heading, std::move(text));
        block.level = level;
        return block;
    }
    // The items are moved into the block.
    static MarkdownBlock list(std::span<MarkdownListItem> items);
    static MarkdownBlock list(QList<MarkdownListItem> items) { return list(std::span(items.data(), size_t(items.size()))); }
    static MarkdownBlock quote(SourceText text) { return withText(Kind::quote, std::move(text)); }
    static MarkdownBlock code(SourceText text) { return withText(Kind::code, std::move(text)); }
    static MarkdownBlock math(SourceText text) { return withText(Kind::math, std::move(text)); }
    static MarkdownBlock makeTable(MarkdownTable table);
    static MarkdownBlock rule() { return withText(Kind::rule, {}); }

    bool operator==(const MarkdownBlock& other) const;

    // The blocks of a markdown text in text order. Pure; never fails: whatever no rule takes is
    // paragraph text. The blocks share the text's storage; a view is copied once first.
    static QList<MarkdownBlock> parse(const QString& markdown);
    static QList<MarkdownBlock> parse(QStringView markdown) { return parse(markdown.toString()); }

private:
    // A list's items, right after it in its one allocation.
    struct Parts : QSharedData {
        virtual ~Parts() = default;
        virtual Items items() const = 0;
    };
    struct ListParts;
    static MarkdownBlock withText(Kind kind, SourceText text)
    {
        MarkdownBlock block;
        block.kind = kind;
        block.text = std::move(text);
        return block;
    }
    // Makes the parts, none yet, from those of `other`, which holds what `holdsTable_` says.
    void makeParts(const MarkdownBlock& other)
    {
        if (holdsTable_)
            new (&table_) MarkdownTable(other.table_);
        else
            new (&list_) QExplicitlySharedDataPointer<const Parts>(other.list_);
    }
    void makeParts(MarkdownBlock&& other) noexcept
    {
        if (holdsTable_)
            new (&table_) MarkdownTable(std::move(other.table_));
        else
            new (&list_) QExplicitlySharedDataPointer<const Parts>(std::move(other.list_));
    }
    // Leaves no parts made.
    void destroyParts() noexcept
    {
        if (holdsTable_)
            table_.~MarkdownTable();
        else
            list_.~QExplicitlySharedDataPointer();
    }

    // A list's items or a table, which few blocks have: kept outside the block, so that the many
    // others stay small, each in one allocation at its own size. Never changed once made, so copies
    // of a block share it.
    union {
        QExplicitlySharedDataPointer<const Parts> list_;
        MarkdownTable table_;
    };
};

} // namespace sorvel

// Lists of blocks grow by moving their bytes.
Q_DECLARE_TYPEINFO(sorvel::MarkdownListItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(sorvel::MarkdownTable, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(sorvel::MarkdownBlock, Q_RELOCATABLE_TYPE);
