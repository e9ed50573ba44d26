#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace sorvel {

// Text comparisons in the current locale, as the desktop's file lists make them: ignoring case,
// and numbers by value ("Chapter 2" before "Chapter 10").
int localizedStandardCompare(const QString& left, const QString& right);

// Whether texts hold one query in the current locale, ignoring case and diacritics ("cafe" finds
// "Café"). Made once per query, so a list is searched without preparing the query per row. An
// empty query is contained in nothing.
class LocalizedContains {
public:
    struct Options {
        // Off: every non-ASCII text goes through the collator (what the shortcuts are checked against).
        bool shortcuts = true;
    };

    explicit LocalizedContains(const QString& query) : LocalizedContains(query, Options{}) {}
    LocalizedContains(const QString& query, Options options);
    ~LocalizedContains();
    LocalizedContains(const LocalizedContains&) = delete;
    LocalizedContains& operator=(const LocalizedContains&) = delete;

    bool operator()(QStringView text) const;

private:
    friend class LocalizedSearchIndex;
    struct Search;
    // On plain ASCII text the answer is a case-insensitive match of the query, which is plain
    // ASCII itself.
    bool matchesAsciiTextByCase() const;
    // With a plain ASCII query, text that is ASCII but for characters no such query can match
    // across is searched piece by piece without the collator; nothing when the collator must decide.
    std::optional<bool> asciiPiecesContain(QStringView text) const;

    QString query_;
    std::unique_ptr<Search> search_;
    // The collator has no tailoring and the query is plain ASCII, so on plain ASCII text a
    // case-insensitive match gives the collator's answer far faster.
    bool asciiShortcut_ = false;
    bool shortcuts_ = true;
};

bool localizedStandardContains(const QString& text, const QString& query);

// Many texts prepared once for many searches of plain ASCII queries, what a learner types most (a
// list searched as it is typed into): the plain ASCII texts of every entry, and the ASCII pieces of
// texts that are ASCII but for symbols no such query matches across ("α", "→"), are kept lowered in
// one buffer, read in one pass per search; the other texts go through LocalizedContains as before.
// An entry is found when LocalizedContains finds the query in one of its texts.
class LocalizedSearchIndex {
public:
    // Room for entries and texts of about that many characters, made once rather than grown.
    void reserve(qsizetype entries, qsizetype characters);
    // Starts the next entry; the texts added until the next start are its own.
    void startEntry();
    void add(const QString& text);
    qsizetype size() const { return qsizetype(foldedEnds_.size()); }
    // The entries in which some text holds `query`, in order; none when the query is one the
    // collator must read every text for (then search the texts one by one).
    std::optional<QList<qsizetype>> search(const QString& query) const;

private:
    void appendFolded(const char16_t* units, qsizetype size);
    bool addAsciiPieces(const char16_t* units, qsizetype size);

    // The plain ASCII texts of every entry and the ASCII pieces of texts searched piece by piece,
    // lowered, each followed by a NUL (which no plain ASCII query holds), and where each entry's
    // part ends.
    QByteArray folded_;
    std::vector<qsizetype> foldedEnds_;
    // The other texts one after another, and each one's entry and place: a list of thousands of
    // texts with a non-ASCII character each costs no allocation per text.
    struct Other {
        qsizetype entry = 0;
        qsizetype start = 0;
        qsizetype size = 0;
    };
    QString otherTexts_;
    std::vector<Other> others_;
    // Some text went in as its pieces.
    bool pieced_ = false;
};

} // namespace sorvel
