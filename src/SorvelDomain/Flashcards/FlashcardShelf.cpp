/*
 * Builds the shelf of flashcard tiles for a subject and defines the scopes that tell which cards
 * belong to a tile. build groups card snapshots by source file, computes counters for the whole
 * and for each group, then creates, sorts and stores the tiles along with today's allowance for
 * new cards. Each tile carries a FlashcardFileScope, whose contains method applies the same
 * membership rule to a single card. Both sides compare ids and hashes in composed form, so the
 * grouping and the scopes agree.
 */
#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

QString composed(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C);
}

QSet<QString> composed(const QSet<QString>& texts)
{
    QSet<QString> out;
    for (const QString& text : texts)
        out.insert(composed(text));
    return out;
}

// The first match wins: a name ending in .apkg makes a deck even if the content type says PDF.
// Lowercasing applies to the name alone; kind and the two type fields must match exactly.
FlashcardShelfTile::Kind tileKind(const SetFile& file)
{
    const QString name = file.fileName.toLower();
    const QString pdfType = QStringLiteral("application/pdf");
    if (name.endsWith(QStringLiteral(".apkg")) || file.kind == QStringLiteral("deck"))
        return FlashcardShelfTile::Kind::ankiDeck;
    if (name.endsWith(QStringLiteral(".pdf")) || file.contentType == pdfType || file.mimeType == pdfType)
        return FlashcardShelfTile::Kind::pdf;
    return FlashcardShelfTile::Kind::document;
}

} // namespace

FlashcardFileScope FlashcardFileScope::file(const QString& hash)
{
    FlashcardFileScope scope;
    scope.kind_ = Kind::file;
    scope.hash_ = composed(hash);
    return scope;
}

// Stores the known files rather than the cards, so membership is decided by absence from this set.
// With an empty set every card belongs.
FlashcardFileScope FlashcardFileScope::unsourced(const QSet<QString>& knownFileHashes)
{
    FlashcardFileScope scope;
    scope.kind_ = Kind::unsourced;
    scope.members_ = composed(knownFileHashes);
    return scope;
}

FlashcardFileScope FlashcardFileScope::cards(const QSet<QString>& ids)
{
    FlashcardFileScope scope;
    scope.kind_ = Kind::cards;
    scope.members_ = composed(ids);
    return scope;
}

// A card without a file hash is in no file scope but in every unsourced one, and a card without an
// id is in no cards scope.
bool FlashcardFileScope::contains(const CardMeta& meta) const
{
    switch (kind_) {
    case Kind::file:
        return meta.fileHash && composed(*meta.fileHash) == hash_;
    case Kind::unsourced:
        return !meta.fileHash || !members_.contains(composed(*meta.fileHash));
    case Kind::cards:
        return meta.id && members_.contains(composed(*meta.id));
    }
    return false;
}

// ids() returns the shared member set whatever the kind, so the known hashes of an unsourced scope
// enter the hash as well. That covers the same three fields as operator==.
size_t qHash(const FlashcardFileScope& scope, size_t seed)
{
    return qHashMulti(seed, int(scope.kind()), scope.hash(), scope.ids());
}

std::optional<QString> FlashcardShelfTile::fileHash() const
{
    if (scope.kind() == FlashcardFileScope::Kind::file)
        return scope.hash();
    return std::nullopt;
}

size_t qHash(const FlashcardShelfTile& tile, size_t seed)
{
    return qHashMulti(seed, tile.scope, tile.name, int(tile.kind), hashOptional(tile.pageCount), tile.stats,
                      tile.newCardAllowance, tile.importedFromAnki);
}

FlashcardShelf FlashcardShelf::build(const std::optional<QList<SetFile>>& files, const QList<CardMeta>& metas,
                                     qint64 targetNewCardsPerDay, qint64 learnedToday, const QDateTime& now,
                                     const QTimeZone& timeZone)
{
    // A missing file list is treated as empty for the grouping, which puts every card in the
    // unsourced group. The totals are still right, and the check on files further down keeps tiles
    // from being made.
    const QList<SetFile> fileList = files.value_or(QList<SetFile>());
    QSet<QString> knownFileHashes;
    for (const SetFile& file : fileList)
        knownFileHashes.insert(composed(file.id));

    QList<QuickStatsCardSnapshot> all;
    QHash<QString, QList<QuickStatsCardSnapshot>> byFile;
    QList<QuickStatsCardSnapshot> unsourcedGroup;
    for (const CardMeta& meta : metas) {
        const QuickStatsCardSnapshot snapshot = QuickStatsCardSnapshot::fromMeta(meta, now);
        all.append(snapshot);
        // An absent hash and an empty one look alike in this string, so the condition below tests
        // meta.fileHash itself.
        const QString hash = meta.fileHash ? composed(*meta.fileHash) : QString();
        if (meta.fileHash && !knownFileHashes.isEmpty() && knownFileHashes.contains(hash))
            byFile[hash].append(snapshot);
        else
            unsourcedGroup.append(snapshot);
    }

    FlashcardShelf shelf;
    shelf.totals = QuickStatsCalculator::calculate(all, now, timeZone);
    shelf.targetNewCardsPerDay = targetNewCardsPerDay;
    shelf.learnedToday = learnedToday;
    // May be negative, for example 10 - 14 = -4; only the published allowance is raised to 0.
    const qint64 regularAllowance = std::max<qint64>(targetNewCardsPerDay, 0) - std::max<qint64>(learnedToday, 0);
    shelf.newCardAllowance = std::max<qint64>(0, regularAllowance);
    // A target below 1 gives no usable batch size, so 25 is used instead.
    const qint64 batchSize = targetNewCardsPerDay >= 1 ? targetNewCardsPerDay : 25;

    if (files) {
        QList<FlashcardShelfTile> tiles;
        // Every file gets a tile, even one without cards: byFile.value returns an empty list for
        // it and inserts nothing.
        for (const SetFile& file : fileList) {
            tiles.append({.scope = FlashcardFileScope::file(file.id),
                          .name = file.fileName,
                          .kind = tileKind(file),
                          .pageCount = file.pageCount,
                          .stats = QuickStatsCalculator::calculate(byFile.value(composed(file.id)), now, timeZone),
                          .newCardAllowance = shelf.newCardAllowance,
                          .importedFromAnki = file.fileName.trimmed().toLower().endsWith(QStringLiteral(".apkg"))
                                              || file.importedAt.has_value()});
        }
        if (!unsourcedGroup.isEmpty()) {
            // importedFromAnki keeps its default of true here, which has no effect on the subtitle
            // because cardsSummary does not consult it for this kind.
            tiles.append({.scope = FlashcardFileScope::unsourced(knownFileHashes),
                          .name = QCoreApplication::translate("Flashcards", "No source file"),
                          .kind = FlashcardShelfTile::Kind::unsourced,
                          .pageCount = std::nullopt,
                          .stats = QuickStatsCalculator::calculate(unsourcedGroup, now, timeZone),
                          .newCardAllowance = shelf.newCardAllowance});
        }
        // Tiles with cards come first, then more due cards, then more cards in the queue. The sort
        // is stable, so full ties keep the order of the file list, with the unsourced tile after
        // the files it ties with.
        std::stable_sort(tiles.begin(), tiles.end(), [](const FlashcardShelfTile& a, const FlashcardShelfTile& b) {
            const bool aHasCards = a.stats.total > 0;
            const bool bHasCards = b.stats.total > 0;
            if (aHasCards != bHasCards)
                return aHasCards;
            if (a.stats.due != b.stats.due)
                return a.stats.due > b.stats.due;
            return a.stats.inQueue > b.stats.inQueue;
        });
        shelf.tiles = tiles;
    }

    // Extra cards are offered once nothing is due and no regular new card can be taken today. With
    // nothing due, 40 in the queue, a target of 20 and 20 learned, the allowance is 0 and the
    // batch is min(40, 20) = 20. An empty queue gives 0 through the same min.
    if (shelf.totals.due > 0)
        shelf.extraNewBatch = 0;
    else if (shelf.totals.inQueue >= 1 && regularAllowance >= 1)
        shelf.extraNewBatch = 0;
    else
        shelf.extraNewBatch = std::min(shelf.totals.inQueue, batchSize);
    return shelf;
}

QString FlashcardShelfTile::cardsSummary(qint64 count, const FlashcardShelfTile& tile)
{
    const qint64 shown = std::max<qint64>(count, 0);
    const QString cards = count == 0 ? QCoreApplication::translate("Flashcards", "No cards yet")
                                     : QCoreApplication::translate("Flashcards", "%Ln cards", nullptr, pluralCount(shown));
    switch (tile.kind) {
    case Kind::ankiDeck:
        if (!tile.importedFromAnki)
            return cards;
        return QCoreApplication::translate("Flashcards", "%1 · Imported from Anki").arg(cards);
    case Kind::pdf:
    case Kind::document:
        // translate fills in %Ln with the page count first, and arg then puts the finished card
        // text in place of %1.
        if (const auto pages = tile.pageCount)
            return QCoreApplication::translate("Flashcards", "%1 · %Ln pages", nullptr, pluralCount(*pages)).arg(cards);
        return cards;
    case Kind::unsourced:
        return cards;
    }
    return cards;
}

} // namespace sorvel
