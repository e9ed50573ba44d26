#pragma once

#include "SorvelDomain/Flashcards/CardMeta.h"
#include "SorvelDomain/Flashcards/QuickStats.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace sorvel {

// Which cards a shelf tile, a browse list or a review covers. Ids and hashes compare by
// canonical equivalence: they are kept in composed form (NFC).
class FlashcardFileScope {
public:
    enum class Kind { file, unsourced, cards };

    // The cards made from the file with this id.
    static FlashcardFileScope file(const QString& hash);
    // The cards with no file hash, or one outside the files the shelf knew.
    static FlashcardFileScope unsourced(const QSet<QString>& knownFileHashes);
    // The cards with these ids.
    static FlashcardFileScope cards(const QSet<QString>& ids);

    Kind kind() const { return kind_; }
    // The file id of a `file` scope; empty otherwise.
    const QString& hash() const { return hash_; }
    const QSet<QString>& knownFileHashes() const { return members_; }
    const QSet<QString>& ids() const { return members_; }

    // Reads only the card's id and file hash.
    bool contains(const CardMeta& meta) const;

    bool operator==(const FlashcardFileScope&) const = default;

private:
    Kind kind_ = Kind::file;
    QString hash_;
    QSet<QString> members_;
};

size_t qHash(const FlashcardFileScope& scope, size_t seed = 0);

// One tile of the shelf: a source file of the subject, or the cards of no known file.
struct FlashcardShelfTile {
    enum class Kind { pdf, ankiDeck, document, unsourced };

    FlashcardFileScope scope;
    QString name;
    Kind kind = Kind::document;
    std::optional<qint64> pageCount;
    QuickStats stats;
    qint64 newCardAllowance = 0;
    // False for a deck nothing tells was imported (no Anki package, no import recorded): the
    // subtitle then claims no import.
    bool importedFromAnki = true;

    std::optional<QString> fileHash() const;
    bool hasWorkToday() const { return hasWork(stats); }
    // Due cards, or new cards waiting while today's allowance admits some.
    bool hasWork(const QuickStats& counts) const { return counts.due > 0 || (counts.inQueue > 0 && newCardAllowance > 0); }

    // The tile's subtitle: "No cards yet" or the count of cards, then by kind "· Imported from Anki"
    // (of a deck imported) or the page count of a PDF or document that has one.
    static QString cardsSummary(qint64 count, const FlashcardShelfTile& tile);

    bool operator==(const FlashcardShelfTile&) const = default;
};

size_t qHash(const FlashcardShelfTile& tile, size_t seed = 0);

// What the flashcards place of a subject opens on.
struct FlashcardShelf {
    QList<FlashcardShelfTile> tiles;
    QuickStats totals;
    // As passed to build, unchanged.
    qint64 targetNewCardsPerDay = 0;
    // New cards still allowed today, never negative.
    qint64 newCardAllowance = 0;
    // As passed to build, unchanged.
    qint64 learnedToday = 0;
    // Offered when nothing is due and the allowance is spent; 0 otherwise.
    qint64 extraNewBatch = 0;

    qint64 newCardsToday() const { return std::min(totals.inQueue, newCardAllowance); }
    qint64 newCardsLater() const { return totals.inQueue - newCardsToday(); }
    qint64 cardsToStudyToday() const { return newCardsToday() + totals.due; }

    // `files` is nothing when the file list could not be loaded: the shelf then has no tiles
    // but still its totals. The zone is the device's, for the study day of the counters.
    static FlashcardShelf build(const std::optional<QList<SetFile>>& files, const QList<CardMeta>& metas,
                                qint64 targetNewCardsPerDay, qint64 learnedToday, const QDateTime& now,
                                const QTimeZone& timeZone);

    bool operator==(const FlashcardShelf&) const = default;
};

// Items of one source page; pageIndex nothing for items without a page.
template <class Item>
struct FlashcardPageGroup {
    std::optional<qint64> pageIndex;
    QList<Item> items;

    // Groups by page ascending, input order inside a group, the group without a page last.
    static QList<FlashcardPageGroup> grouped(const QList<Item>& items,
                                             const std::function<std::optional<qint64>(const Item&)>& pageOf)
    {
        QMap<qint64, QList<Item>> byPage;
        QList<Item> withoutPage;
        for (const Item& item : items) {
            if (const auto page = pageOf(item))
                byPage[*page].append(item);
            else
                withoutPage.append(item);
        }
        QList<FlashcardPageGroup> out;
        for (auto it = byPage.cbegin(); it != byPage.cend(); ++it)
            out.append({it.key(), it.value()});
        if (!withoutPage.isEmpty())
            out.append({std::nullopt, withoutPage});
        return out;
    }

    bool operator==(const FlashcardPageGroup&) const = default;
};

} // namespace sorvel
