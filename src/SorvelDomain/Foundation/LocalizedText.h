#pragma once

#include <QString>

#include <memory>
#include <optional>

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

    bool operator()(const QString& text) const;

private:
    struct Search;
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

} // namespace sorvel
