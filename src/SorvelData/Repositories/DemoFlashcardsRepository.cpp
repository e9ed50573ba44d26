/*
 * Serves two built-in sample cards per subject with the session's edits laid over them. The
 * samples are built anew on each read, and `edits_` holds, per subject, the cards saved whole and
 * the ids deleted; fetchFlashcards merges the two. Review sessions, statistics, grading, moves and
 * saves all start from that merged view, then write their result back to `edits_`. fetchFlashcards
 * takes `mutex_` itself, so the methods that change cards call it before they lock.
 */
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"

#include "SorvelData/Repositories/LiveFlashcardsRepository.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace sorvel {

// The base class is initialised before the members, so it is given `clock` before the pointer is
// moved into `clock_`. `newCardsPerDay` may be empty; fetchTargetNewCardsPerDay then uses the
// stored target.
DemoFlashcardsRepository::DemoFlashcardsRepository(DemoLaunchArguments launchArguments, std::shared_ptr<Clock> clock,
                                                   QUrl websiteURL, std::optional<QTimeZone> timeZone,
                                                   std::function<qint64(const QString&)> newCardsPerDay,
                                                   std::shared_ptr<const DemoMadeSubjects> made)
    : FlashcardsRepository(clock, std::move(timeZone)),
      launchArguments_(orApplicationArguments(std::move(launchArguments))),
      clock_(std::move(clock)), websiteURL_(std::move(websiteURL)), newCardsPerDay_(std::move(newCardsPerDay)),
      made_(std::move(made))
{
}

namespace {

// The section of one side ("front", "back" or "extras") of a card document; nothing for a side the
// document lacks.
std::optional<QJsonObject> sideSection(const QJsonObject& document, const QString& side)
{
    // The first section of the wanted type wins. Missing or mistyped JSON values read as empty
    // ones, so a malformed node is passed over instead of failing.
    for (const QJsonValue& section : document.value(QStringLiteral("content")).toArray()) {
        const QJsonObject node = section.toObject();
        if (node.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("sectionType")).toString() == side)
            return node;
    }
    return std::nullopt;
}

// A side's section as escaped HTML: a paragraph a line, headings as headings of their level.
QString sectionHTML(const QJsonObject& section)
{
    QString html;
    for (const QJsonValue& block : section.value(QStringLiteral("content")).toArray()) {
        const QJsonObject node = block.toObject();
        QString line;
        // Only the text of the runs is taken, so any formatting on them is lost. This is why
        // saveCard avoids rebuilding a side that did not change.
        for (const QJsonValue& run : node.value(QStringLiteral("content")).toArray())
            line += run.toObject().value(QStringLiteral("text")).toString();
        if (node.value(QStringLiteral("type")).toString() == QStringLiteral("heading")) {
            // A heading without a numeric level counts as 2, and others are held to what HTML has:
            // 0 becomes h1, 9 becomes h6.
            const int level = std::clamp(node.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("level")).toInt(2), 1, 6);
            // The first arg fills both %1 places with the level. The text goes in last, so a "%1"
            // typed by the learner is not taken for a placeholder.
            html += QStringLiteral("<h%1>%2</h%1>").arg(level).arg(line.toHtmlEscaped());
            continue;
        }
        // An empty paragraph gets a line break inside, since a bare <p></p> would collapse and the
        // blank line would vanish.
        html += line.isEmpty() ? QStringLiteral("<p><br></p>") : QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    }
    return html;
}

QJsonObject textRun(const QString& text)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// The card document of a sample card: a question's heading and lines, an answer's lines.
QString sampleDocument(const QString& heading, const QStringList& questionLines, const QStringList& answerLines)
{
    const auto section = [](const QString& type, QJsonArray blocks) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("section")},
                           {QStringLiteral("attrs"), QJsonObject{{QStringLiteral("sectionType"), type}}},
                           {QStringLiteral("content"), blocks}};
    };
    // Appends to the blocks it is given: the front passes its heading and gets the lines below it,
    // the back passes nothing and gets lines only.
    const auto paragraphs = [](QJsonArray blocks, const QStringList& lines) {
        for (const QString& line : lines)
            blocks.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("paragraph")},
                                      {QStringLiteral("content"), QJsonArray{textRun(line)}}});
        return blocks;
    };
    const QJsonObject title{{QStringLiteral("type"), QStringLiteral("heading")},
                            {QStringLiteral("attrs"), QJsonObject{{QStringLiteral("level"), 2}}},
                            {QStringLiteral("content"), QJsonArray{textRun(heading)}}};
    // The extras section is written even though it is empty, so the document has all three sides
    // and sideSection finds each of them.
    const QJsonObject document{
        {QStringLiteral("type"), QStringLiteral("doc")},
        {QStringLiteral("content"),
         QJsonArray{section(QStringLiteral("front"), paragraphs(QJsonArray{title}, questionLines)),
                    section(QStringLiteral("back"), paragraphs({}, answerLines)), section(QStringLiteral("extras"), {})}}};
    return QString::fromUtf8(json::toCompactJson(document));
}

} // namespace

QList<Flashcard> DemoFlashcardsRepository::fixedCards(const QString& setId) const
{
    // A subject made during the session has no samples; it holds only what is saved, added or
    // moved into it.
    if (madeInSession(made_.get(), setId))
        return {};
    // With this argument the samples carry metadata naming the demo deck as their file. Without it
    // they have no metadata at all, which the review code reads as never graded, suspended or
    // buried.
    const bool fromDeck = launchArguments_().contains(QStringLiteral("-ui-testing-card-moves"));
    const auto card = [&](const QString& suffix, const QString& document) {
        Flashcard made;
        made.id = setId + suffix;
        made.setId = setId;
        made.docJSON = document;
        // The HTML is derived from the document by the same sectionHTML that saveCard uses, so the
        // two forms agree from the start. For the first card the question becomes "<h2>What is a
        // cell?</h2><p>The basic unit of life.</p>".
        const QJsonObject sides = json::parse(document.toUtf8()).value_or(QJsonValue()).toObject();
        made.questionHTML = sectionHTML(sideSection(sides, QStringLiteral("front")).value_or(QJsonObject()));
        made.answerHTML = sectionHTML(sideSection(sides, QStringLiteral("back")).value_or(QJsonObject()));
        if (fromDeck) {
            CardMeta meta;
            meta.id = made.id;
            meta.fileHash = demoDeckHash;
            made.meta = std::move(meta);
        }
        return made;
    };
    // Ids are built from the subject's, for example "bio-c1" and "bio-c2" for "bio". They must
    // stay the same from call to call, because edits and deletions find a sample by its id.
    return {card(QStringLiteral("-c1"),
                 sampleDocument(QStringLiteral("What is a cell?"), {QStringLiteral("The basic unit of life.")},
                                {QStringLiteral("A cell is the smallest unit of life that can replicate independently.")})),
            card(QStringLiteral("-c2"),
                 sampleDocument(QStringLiteral("Define oxidation"), {}, {QStringLiteral("Loss of electrons (OIL RIG).")}))};
}

QList<Flashcard> DemoFlashcardsRepository::fetchFlashcards(const QString& setId)
{
    QList<Flashcard> cards = fixedCards(setId);
    std::lock_guard lock(mutex_);
    // value() copies the edits and, unlike operator[], adds no entry for a subject that is merely
    // read.
    const SubjectEdits edits = edits_.value(setId);
    for (const Flashcard& saved : edits.saved) {
        // An edited sample keeps its place in the list; cards that are not samples follow in the
        // order they were saved.
        const auto fixed = std::find_if(cards.begin(), cards.end(), [&](const Flashcard& card) { return card.id == saved.id; });
        if (fixed != cards.end())
            *fixed = saved;
        else
            cards.append(saved);
    }
    // Deletions are applied last and win over saved cards. Whatever brings a card back must
    // therefore clear its mark, as addCards, moveCards and saveCard do.
    cards.removeIf([&](const Flashcard& card) { return edits.deleted.contains(card.id); });
    return cards;
}

namespace {

// Running totals that held() adds to while a caller walks the cards.
struct Held {
    qint64 suspended = 0;
    qint64 buried = 0;
};

// Whether the card is out of review now: suspended, or set aside.
bool held(const Flashcard& card, const QDateTime& now, Held* count = nullptr)
{
    const bool suspended = card.meta && card.meta->isSuspended(now);
    // Suspension comes first, so a card that is both suspended and buried is counted once, as
    // suspended, and the two totals never overlap.
    const bool buried = !suspended && card.meta && card.meta->buried();
    if (count) {
        count->suspended += suspended;
        count->buried += buried;
    }
    return suspended || buried;
}

// Graded in this session and not due again yet.
bool waiting(const Flashcard& card, const QDateTime& now)
{
    // A card never graded is not waiting, and one due exactly now is not either: it can be
    // reviewed at once.
    return card.meta && card.meta->reviewDetails && card.meta->reviewDetails->card.effectiveDue() > now;
}

} // namespace

FlashcardReviewSession DemoFlashcardsRepository::loadReviewSession(const QString& setId, qint64 dailyNewCardLimit)
{
    // One reading of the clock serves the whole loop, so a card falling due meanwhile cannot be
    // judged by two different times.
    const QDateTime now = clock_->now();
    const QList<Flashcard> cards = fetchFlashcards(setId);
    FlashcardReviewSession session;
    Held count;
    // Each card ends up in one place: held, future or in the session. Of five cards with one
    // suspended and one graded but due tomorrow, the total is 5, the future count 1 and the due
    // count 3.
    for (const Flashcard& card : cards) {
        if (held(card, now, &count))
            continue;
        if (waiting(card, now))
            ++session.futureCardCount;
        else
            session.cards.append(card);
    }
    session.totalCardCount = cards.size();
    session.dueCardCount = session.cards.size();
    session.suspendedCount = count.suspended;
    session.buriedCount = count.buried;
    session.learnedTodayCount = loadLearnedToday(setId);
    // The limit is passed on with negatives raised to 0. It is neither lowered by what was learned
    // today nor used to cut the list of cards.
    session.dailyNewCardsRemaining = std::max<qint64>(0, dailyNewCardLimit);
    return session;
}

// Computed afresh from the merged cards on each call; nothing is cached here.
QuickStats DemoFlashcardsRepository::fetchCachedQuickStats(const QString& setId)
{
    const QDateTime now = clock_->now();
    const QList<Flashcard> cards = fetchFlashcards(setId);
    Held count;
    qint64 unseen = 0;
    qint64 due = 0;
    qint64 good = 0;
    for (const Flashcard& card : cards) {
        if (held(card, now, &count))
            continue;
        const bool graded = card.meta && card.meta->reviewDetails;
        // Unseen cards are also due, so the two overlap, whereas `due` and `good` split the cards
        // not held. Three such cards, one never graded, one due again and one waiting, give unseen
        // 1, due 2, good 1.
        unseen += !graded;
        good += waiting(card, now);
        due += !waiting(card, now);
    }
    return {.total = qint64(cards.size()), .unseen = unseen, .queued = 0, .inQueue = unseen, .due = due, .good = good,
            .buried = count.buried, .suspended = count.suspended, .learnedToday = loadLearnedToday(setId)};
}

std::optional<qint64> DemoFlashcardsRepository::fetchTargetNewCardsPerDay(const QString& setId)
{
    return newCardsPerDay_ ? newCardsPerDay_(setId) : storedTargetNewCardsPerDay;
}

// The grade is kept on the card, scheduled as the live repository schedules it with the default
// parameters; the posting decorator posts it as the live one's.
void DemoFlashcardsRepository::submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                                            std::optional<std::chrono::duration<double>>)
{
    // A card that is unknown or deleted is ignored without an error.
    std::optional<Flashcard> found = cardOf(setId, cardId);
    if (!found)
        return;
    Flashcard card = std::move(*found);
    // The scheduler works out an outcome for the possible grades from the card's last state, and
    // the one chosen is picked. A missing outcome throws before anything is kept.
    const auto outcomes = scheduleReview(previousState(card), {}, clock_->now());
    const auto chosen = outcomes.constFind(rating);
    if (chosen == outcomes.cend())
        throw SorvelError::validation(QCoreApplication::translate("Flashcards", "FSRS scheduling result missing selected grade"));
    CardMeta meta = card.meta.value_or(CardMeta{});
    meta.id = meta.id.value_or(card.id);
    // The new state replaces the old one, and previousState hands it to the scheduler at the next
    // grade.
    meta.reviewDetails = FSRSReviewDetails::make(chosen->first, chosen->second);
    card.meta = std::move(meta);
    std::lock_guard lock(mutex_);
    keep(edits_[setId], std::move(card));
}

std::optional<Flashcard> DemoFlashcardsRepository::cardOf(const QString& setId, const QString& cardId)
{
    const QList<Flashcard> cards = fetchFlashcards(setId);
    const auto found = std::find_if(cards.cbegin(), cards.cend(), [&](const Flashcard& card) { return card.id == cardId; });
    return found != cards.cend() ? std::optional(*found) : std::nullopt;
}

// No value means the card was never graded, and the scheduler then starts it as a new card.
std::optional<FSRSCard> DemoFlashcardsRepository::previousState(const Flashcard& card)
{
    if (card.meta && card.meta->reviewDetails)
        return card.meta->reviewDetails->card;
    return std::nullopt;
}

// Call with `mutex_` held, since `edits` refers into `edits_`. It replaces or appends the saved
// card but leaves the deleted marks alone.
void DemoFlashcardsRepository::keep(SubjectEdits& edits, Flashcard card)
{
    const auto kept = std::find_if(edits.saved.begin(), edits.saved.end(), [&](const Flashcard& saved) { return saved.id == card.id; });
    if (kept != edits.saved.end())
        *kept = std::move(card);
    else
        edits.saved.append(std::move(card));
}

void DemoFlashcardsRepository::changeCardState(const QString& setId, const QList<QString>& cardIds, const FlashcardStateChange& change)
{
    const QList<Flashcard> cards = fetchFlashcards(setId);
    {
        std::lock_guard lock(mutex_);
        SubjectEdits& edits = edits_[setId];
        // Walks the merged cards, not the ids, so unknown or deleted ids are skipped and a
        // repeated id is applied once.
        for (Flashcard card : cards) {
            if (!cardIds.contains(card.id))
                continue;
            // Starts from the card's present metadata, so its tags and review state survive the
            // change.
            CardMeta meta = card.meta.value_or(CardMeta{});
            meta.id = meta.id.value_or(card.id);
            // Suspending and burying touch separate fields: unsuspending a card that is also
            // buried leaves it buried. The last branch takes whatever alternative is not named
            // above it, so a new kind of change needs its own branch.
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, FlashcardStateChange::Suspend>)
                        meta.suspendedUntil = value.until;
                    else if constexpr (std::is_same_v<T, FlashcardStateChange::Unsuspend>)
                        meta.suspendedUntil.reset();
                    else if constexpr (std::is_same_v<T, FlashcardStateChange::Bury>)
                        meta.isBuried = true;
                    else
                        meta.isBuried.reset();
                },
                change.value);
            card.meta = std::move(meta);
            keep(edits, std::move(card));
        }
    }
}

void DemoFlashcardsRepository::addCards(const QString& setId, const QList<Flashcard>& cards)
{
    std::lock_guard lock(mutex_);
    SubjectEdits& edits = edits_[setId];
    for (const Flashcard& card : cards) {
        edits.deleted.remove(card.id);
        // The old copy is dropped and the new one appended, so among cards with the same id the
        // last given stands.
        edits.saved.removeIf([&](const Flashcard& saved) { return saved.id == card.id; });
        edits.saved.append(card);
    }
}

QList<QString> DemoFlashcardsRepository::moveCards(const QString& from, const QString& to,
                                                  const std::function<bool(const Flashcard&)>& which)
{
    // The choice is made on the merged cards and before locking, so `which` runs without the mutex
    // held.
    QList<Flashcard> moving = fetchFlashcards(from);
    moving.removeIf([&](const Flashcard& card) { return !which(card); });
    QList<QString> ids;
    std::lock_guard lock(mutex_);
    SubjectEdits& source = edits_[from];
    SubjectEdits& target = edits_[to];
    for (Flashcard card : moving) {
        ids.append(card.id);
        source.saved.removeIf([&](const Flashcard& saved) { return saved.id == card.id; });
        // The mark is needed because a sample would be built again on the next read. It is set
        // before the target's is cleared, so a move within one subject ends with the card still
        // there.
        source.deleted.insert(card.id);
        target.deleted.remove(card.id);
        // The card changes subject but keeps its id: "bio-c1" moved to "chem" is still "bio-c1".
        card.setId = to;
        keep(target, std::move(card));
    }
    return ids;
}

void DemoFlashcardsRepository::deleteCard(const QString& setId, const QString& cardId)
{
    {
        std::lock_guard lock(mutex_);
        SubjectEdits& edits = edits_[setId];
        edits.saved.removeIf([&](const Flashcard& card) { return card.id == cardId; });
        // Dropping the saved copy is not enough for a sample, which only the mark can hide.
        // Deleting twice, or deleting an unknown id, does no harm.
        edits.deleted.insert(cardId);
    }
}

FlashcardSaveResult DemoFlashcardsRepository::saveCard(const QString& setId, const QString& cardId,
                                                       const QString& docJSON, const QList<QString>& tags)
{
    const std::optional<QJsonValue> document = json::parse(docJSON.toUtf8());
    // Checked before anything is changed, so a refused document leaves the card as it was.
    if (!document || !document->isObject())
        throw SorvelError::validation(QCoreApplication::translate("Flashcards", "The flashcard document is invalid."));
    const QList<Flashcard> before = fetchFlashcards(setId);
    const auto known = std::find_if(before.cbegin(), before.cend(), [&](const Flashcard& card) { return card.id == cardId; });
    // An id not among the subject's cards, a deleted one included, starts a new card.
    Flashcard card = known != before.cend() ? *known : Flashcard{.id = cardId, .setId = setId};
    // A side whose section is as stored keeps its HTML: a save changes only what was edited.
    const QJsonObject stored = card.docJSON ? json::parse(card.docJSON->toUtf8()).value_or(QJsonValue()).toObject() : QJsonObject();
    // Gives the HTML for one side: none when the new document lacks that section, the old HTML
    // when the section equals the stored one, otherwise HTML rebuilt from the section. Editing
    // only the answer thus leaves the question's HTML untouched.
    const auto side = [&](const QString& type, const std::optional<QString>& html) -> std::optional<QString> {
        const std::optional<QJsonObject> section = sideSection(document->toObject(), type);
        if (!section)
            return std::nullopt;
        if (html && sideSection(stored, type) == section)
            return html;
        return sectionHTML(*section);
    };
    card.questionHTML = side(QStringLiteral("front"), card.questionHTML);
    card.answerHTML = side(QStringLiteral("back"), card.answerHTML);
    card.extrasHTML = side(QStringLiteral("extras"), card.extrasHTML);
    card.docJSON = docJSON;
    // Metadata is made only when there is none, so saving a graded card keeps its schedule. The
    // tags are then replaced as a whole, and an empty list clears them.
    if (!card.meta) {
        CardMeta meta;
        meta.id = cardId;
        card.meta = meta;
    }
    card.meta->tags = tags;
    {
        std::lock_guard lock(mutex_);
        SubjectEdits& edits = edits_[setId];
        edits.deleted.remove(cardId);
        edits.saved.removeIf([&](const Flashcard& saved) { return saved.id == cardId; });
        edits.saved.append(card);
    }
    // `created` is judged by the cards as they were before the save, so saving a deleted card
    // again reports it as created.
    return {.ok = true, .created = known == before.cend(), .warnings = {}};
}

FlashcardDeckShare DemoFlashcardsRepository::createOrRefreshShare(const QString& setId, bool)
{
    QUrl url = websiteURL_;
    QString path = url.path();
    // Avoids a double slash: "/app/" and "/app" both give "/app/d/demo-bio" for the subject "bio".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/d/demo-") + setId);
    const QDateTime now = clock_->now();
    // The share is made up from the subject's id and stored nowhere, so each call reports a new
    // one with the same address and the current card count.
    return {.slug = QStringLiteral("demo-") + setId,
            .url = url.toString(),
            .cardCount = qint64(fetchFlashcards(setId).size()),
            .createdAt = now,
            .updatedAt = now,
            .existing = false};
}

// Nothing to undo, since createOrRefreshShare keeps no record.
void DemoFlashcardsRepository::revokeShare(const QString&) {}

FlashcardApkgExport DemoFlashcardsRepository::exportApkg(const QString&, const std::optional<QList<QString>>&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("Flashcards", "Anki export in demo mode"),
                                     QCoreApplication::translate("Flashcards", "The demo doesn't export Anki decks."));
}

QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
DemoFlashcardsRepository::previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now)
{
    const std::optional<Flashcard> card = cardOf(setId, cardId);
    // An unknown card is previewed as a new one. The inputs are those submitReview uses, apart
    // from the time, which the caller gives, and nothing is kept.
    return scheduleReview(card ? previousState(*card) : std::nullopt, {}, now);
}

} // namespace sorvel
