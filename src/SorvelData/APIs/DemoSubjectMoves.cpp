/*
 * Plays the server's part in moving cards or a file between demo subjects, entirely in memory. A
 * preview records a move as "open", a decision shifts it to its next state, and the following poll
 * carries the cards and settles it. Cards therefore change place on a poll, not on the decision
 * itself. The public methods that touch the recorded moves take the mutex first and then render
 * the proposal card anew from the stored move, so a card reflects the state at that moment.
 */
#include "SorvelData/APIs/DemoSubjectMoves.h"

#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <atomic>

namespace sorvel {

namespace {

using Object = AnyCodable::Object;

AnyCodable text(const QString& value)
{
    return AnyCodable::string(value);
}

// A text object: its dotted key and its English text.
AnyCodable copy(const QString& id, const QString& english)
{
    return AnyCodable::object({{QStringLiteral("id"), text(id)}, {QStringLiteral("text"), text(english)}});
}

// A subject outside the demo names is shown by its id.
QString nameOf(const QString& setId)
{
    return DemoSubjectMoves::subjectNames().value(setId, setId);
}

// The id also builds the text keys: "bring" gives "chat.action.pdf.choice.bring" for the label and
// "chat.action.pdf.choice.bringDetail" for the detail.
AnyCodable choiceOption(const QString& id, const QString& label, const QString& detail)
{
    return AnyCodable::object({
        {QStringLiteral("id"), text(id)},
        {QStringLiteral("available"), AnyCodable::boolean(true)},
        {QStringLiteral("label"), copy(QStringLiteral("chat.action.pdf.choice.") + id, label)},
        {QStringLiteral("detail"), copy(QStringLiteral("chat.action.pdf.choice.") + id + QStringLiteral("Detail"), detail)},
    });
}

} // namespace

// `cards` may be null: moves then still run through their states, but no card changes place. The
// clock is needed for rendering and must not be null.
DemoSubjectMoves::DemoSubjectMoves(std::shared_ptr<Clock> clock, std::shared_ptr<DemoFlashcardsRepository> cards)
    : clock_(std::move(clock)), cards_(std::move(cards))
{
}

// Moves the cards forward, or back when `back` is set. It changes the stored move, so the caller
// must hold the mutex, as `pollMove` does.
void DemoSubjectMoves::carry(Move& move, bool back) const
{
    if (!cards_)
        return;
    const QString& source = move.request.sourceSetId;
    if (back) {
        // Only the cards this move took go back. If the target held five cards and the move
        // brought two, undoing returns those two and leaves the five. The exchange also empties
        // the list, so the ids are used once.
        const QList<QString> moved = std::exchange(move.movedCardIds, {});
        cards_->moveCards(move.targetSetId, source, [&](const Flashcard& card) { return moved.contains(card.id); });
        return;
    }
    // A card without metadata and a card whose metadata has no hash both give an empty optional,
    // so both count as having no source file.
    const auto fromFile = [](const Flashcard& card) { return card.meta ? card.meta->fileHash : std::optional<QString>(); };
    std::function<bool(const Flashcard&)> which;
    if (const auto* file = std::get_if<SubjectMoveRequest::Kind::File>(&move.request.kind.value)) {
        // A deck takes its cards along; a PDF's own move is not carried out here.
        if (file->fileHash != DemoFlashcardsRepository::demoDeckHash)
            return;
        // An empty optional never equals a hash, so cards without a source file stay where they
        // are. The lambda refers to the local `fromFile`, so it must not outlive this call.
        which = [&, hash = file->fileHash](const Flashcard& card) { return fromFile(card) == hash; };
    } else {
        // A card selection takes one of three forms: listed ids, one source file, or, as the
        // remaining case, the cards that have no source file.
        const auto& selector = std::get<SubjectMoveRequest::Kind::Cards>(move.request.kind.value).selector;
        if (const auto* ids = std::get_if<SubjectMoveSelector::CardIds>(&selector.value))
            which = [ids = ids->ids](const Flashcard& card) { return ids.contains(card.id); };
        else if (const auto* hash = std::get_if<SubjectMoveSelector::FileHash>(&selector.value))
            which = [&, hash = hash->hash](const Flashcard& card) { return fromFile(card) == hash; };
        else
            which = [&](const Flashcard& card) { return !fromFile(card); };
    }
    // The ids of the moved cards are kept because the selection can't be run in reverse: the
    // target may hold other cards that match it as well.
    move.movedCardIds = cards_->moveCards(source, move.targetSetId, which);
}

// Built on first use and kept for the life of the process, so the returned reference stays valid.
const QMap<QString, QString>& DemoSubjectMoves::subjectNames()
{
    static const QMap<QString, QString> names{{QStringLiteral("demo-set-1"), QStringLiteral("Biology 101")},
                                              {QStringLiteral("demo-set-2"), QStringLiteral("Organic Chem")},
                                              {QStringLiteral("demo-set-3"), QStringLiteral("History: WW2")},
                                              {QStringLiteral("demo-set-4"), QStringLiteral("Biology 2")}};
    return names;
}

// Records the move without touching any card, and returns its first card. The subject ids are not
// checked against the known names.
std::optional<ChatActionProposal> DemoSubjectMoves::previewMove(const SubjectMoveRequest& request,
                                                                const QString& targetSetId)
{
    std::lock_guard lock(mutex_);
    // Counted across the process, not the book: the app announces each move's outcome once per
    // process by its id, so a later session's first move must not bear an earlier one's id.
    static std::atomic<qint64> made{0};
    // The number is padded to eleven digits, so the first move of a process is
    // "ap_demomove00000000001". The counter is atomic because the mutex belongs to one object
    // while the counter is shared by all of them.
    const QString id = QStringLiteral("ap_demomove%1").arg(++made, 11, 10, QLatin1Char('0'));
    // A new move starts at revision 1, and each later change of state adds one.
    moves_.insert(id, {request, targetSetId, QStringLiteral("open"), 1});
    return cardLocked(id);
}

// Finishes a pending move, then returns its card; an unknown id gives nothing. For example, a move
// is "open" at rev 1, "applying" at rev 2 after a confirm, and "applied" at rev 3 after the next
// poll. Further polls leave it at rev 3, so the cards are carried once for each confirm or undo.
std::optional<ChatActionProposal> DemoSubjectMoves::pollMove(const QString& id)
{
    std::lock_guard lock(mutex_);
    const auto it = moves_.find(id);
    if (it == moves_.end())
        return std::nullopt;
    if (it->state == QLatin1String("applying") || it->state == QLatin1String("undoing")) {
        // The direction is read before the state is overwritten, as both the carrying and the
        // final state depend on it.
        const bool undoing = it->state == QLatin1String("undoing");
        carry(*it, undoing);
        it->state = undoing ? QStringLiteral("undone") : QStringLiteral("applied");
        ++it->rev;
    }
    return cardLocked(id);
}

// Lists the moves that `decideMove` would accept an "undo" for, which are those in state
// "applied".
QList<UndoableSubjectMove> DemoSubjectMoves::undoableMoves() const
{
    std::lock_guard lock(mutex_);
    // 604800 seconds are seven days, counted from this call and not from when the move was
    // applied, so a later call gives a later time.
    const QDateTime undoUntil = clock_->now().addSecs(604800);
    QList<UndoableSubjectMove> out;
    for (auto it = moves_.begin(); it != moves_.end(); ++it) {
        if (it->state != QLatin1String("applied"))
            continue;
        auto card = cardLocked(it.key());
        if (!card)
            continue;
        // Only a file move has a hash to report; for a card move the field stays empty.
        const auto* file = std::get_if<SubjectMoveRequest::Kind::File>(&it->request.kind.value);
        out.append({it.key(), file ? QStringLiteral("file") : QStringLiteral("cards"),
                    file ? std::optional(file->fileHash) : std::nullopt, it->request.sourceSetId, it->targetSetId,
                    undoUntil, std::move(*card)});
    }
    return out;
}

// Checks a decision against the move's state and answers with an HTTP-style status: 404 for an
// unknown id, 409 for a decision that doesn't fit, else the status of the matching step.
ChatActionDecisionResult DemoSubjectMoves::decideMove(const ChatActionDecision& decision)
{
    std::lock_guard lock(mutex_);
    const auto it = moves_.find(decision.proposalId);
    if (it == moves_.end())
        return {404, std::nullopt, QStringLiteral("action_not_found"), std::nullopt, std::nullopt};

    // One row for each allowed transition. The 202 rows lead to a pending state that `pollMove`
    // completes, while a cancel is final at once and answers 200.
    struct Step {
        const char* from;
        const char* decision;
        const char* to;
        qint64 status;
    };
    static constexpr Step steps[] = {
        {"open", "confirm", "applying", 202},
        {"open", "cancel", "cancelled", 200},
        {"applied", "undo", "undoing", 202},
    };
    // Rendered when called, so an accepted decision returns the card with its new state and rev.
    // It goes through `cardLocked` because the mutex is already held here.
    const auto cardPayload = [&]() -> std::optional<ChatMessagePayload> {
        if (auto card = cardLocked(decision.proposalId))
            return ChatMessagePayload{card->raw};
        return std::nullopt;
    };
    for (const Step& step : steps) {
        // State and decision must both match. A second "confirm" finds the move already
        // "applying", fits no row and ends in the 409 below.
        if (it->state == QLatin1String(step.from) && decision.decision == QLatin1String(step.decision)) {
            it->state = QString::fromLatin1(step.to);
            ++it->rev;
            return {step.status, it->state, std::nullopt, cardPayload(), std::nullopt};
        }
    }
    // A conflict changes neither state nor rev; the current card goes along so that the caller can
    // see where the move stands.
    return {409, std::nullopt, QStringLiteral("action_decision_conflict"), cardPayload(), std::nullopt};
}

// Reads the card without advancing the move, unlike `pollMove`: an "applying" move stays
// "applying".
std::optional<ChatActionProposal> DemoSubjectMoves::proposalCard(const QString& id) const
{
    std::lock_guard lock(mutex_);
    return cardLocked(id);
}

// The caller must hold the mutex. Gives nothing for an unknown id.
std::optional<ChatActionProposal> DemoSubjectMoves::cardLocked(const QString& id) const
{
    const auto it = moves_.constFind(id);
    if (it == moves_.constEnd())
        return std::nullopt;
    return ChatActionProposal::decodeFields(payload(id, *it));
}

// Builds the card's fields from the move. The kind of move decides family, title, lines and
// choices; the state adds an undo offer or a receipt at the end.
AnyCodable::Object DemoSubjectMoves::payload(const QString& id, const Move& move) const
{
    const QString source = nameOf(move.request.sourceSetId);
    const QString target = nameOf(move.targetSetId);
    // Read once, so that the times in one card count from the same moment.
    const QDateTime now = clock_->now();

    const AnyCodable cardsLine = AnyCodable::array({copy(
        QStringLiteral("chat.action.move.cardsBody"),
        QStringLiteral("They leave ") + source + QStringLiteral(". Their schedule and review history come with them."))});
    QString family = QStringLiteral("cards_move");
    AnyCodable title;
    // The line for card moves is the default; the two file branches replace it.
    AnyCodable lines = cardsLine;
    std::optional<AnyCodable> choices;
    if (const auto* file = std::get_if<SubjectMoveRequest::Kind::File>(&move.request.kind.value)) {
        // This one hash marks a file as the deck; a file with any other hash gets the PDF card.
        if (file->fileHash == QLatin1String("demo-deck-hash")) {
            family = QStringLiteral("deck_move");
            title = copy(QStringLiteral("chat.action.move.deckTitle"),
                         QStringLiteral("Move the deck \u201CDemo deck\u201D (2 cards) to ") + target);
            lines = AnyCodable::array({copy(QStringLiteral("chat.action.move.deckBody"),
                                            QStringLiteral("The deck and its cards leave ") + source
                                                + QStringLiteral(". Their schedule and review history come with them."))});
        } else {
            family = QStringLiteral("pdf_move");
            title = copy(QStringLiteral("chat.action.pdf.title"), QStringLiteral("Move \u201CDemo.pdf\u201D to ") + target);
            // The PDF card has no body lines; what happens to the progress is told by the two
            // choices instead.
            lines = AnyCodable::array({});
            choices = AnyCodable::object({
                {QStringLiteral("required"), AnyCodable::boolean(true)},
                {QStringLiteral("prompt"),
                 copy(QStringLiteral("chat.action.pdf.choice.prompt"), QStringLiteral("Your progress on this PDF"))},
                {QStringLiteral("options"),
                 AnyCodable::array({
                     choiceOption(QStringLiteral("bring"), QStringLiteral("Bring my progress"),
                                  QStringLiteral("What you've read, your quiz results, notes and flashcards come along. ")
                                      + source + QStringLiteral(" keeps a copy of its quizzes.")),
                     choiceOption(QStringLiteral("fresh"), QStringLiteral("Start fresh"),
                                  QStringLiteral("The PDF starts unread in ") + target
                                      + QStringLiteral(". Your progress stays in ") + source + QStringLiteral(".")),
                 })},
            });
        }
    } else {
        const auto& selector = std::get<SubjectMoveRequest::Kind::Cards>(move.request.kind.value).selector;
        const auto* cardIds = std::get_if<SubjectMoveSelector::CardIds>(&selector.value);
        // A selection by file or without a source file stands for the demo deck's two cards.
        const qsizetype count = cardIds ? cardIds->ids.size() : 2;
        // One card is "1 card".
        title = copy(QStringLiteral("chat.action.move.cardsTitle"),
                     (count == 1 ? QStringLiteral("Move 1 card from ") : QStringLiteral("Move %1 cards from ").arg(count)) +
                         source + QStringLiteral(" to ") + target);
    }

    // `rev` follows the move's changes of state, while `revision` is fixed at 1. "expiresAt" lies
    // 1800 seconds, or 30 minutes, after the rendering, so a card rendered later shows a later
    // time.
    Object card{
        {QStringLiteral("kind"), text(QStringLiteral("action_proposal"))},
        {QStringLiteral("v"), AnyCodable::integer(1)},
        {QStringLiteral("proposalId"), text(id)},
        {QStringLiteral("state"), text(move.state)},
        {QStringLiteral("rev"), AnyCodable::integer(move.rev)},
        {QStringLiteral("revision"), AnyCodable::integer(1)},
        {QStringLiteral("family"), text(family)},
        {QStringLiteral("op"), text(QStringLiteral("move"))},
        {QStringLiteral("title"), title},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("expiresAt"), text(formatInternetDateTime(now.addSecs(1800)))},
        {QStringLiteral("locale"), text(QStringLiteral("en"))},
        {QStringLiteral("affects"),
         AnyCodable::object({{QStringLiteral("areas"), AnyCodable::array({text(QStringLiteral("library")),
                                                                           text(QStringLiteral("cards"))})},
                             {QStringLiteral("setIds"), AnyCodable::array({text(move.request.sourceSetId),
                                                                            text(move.targetSetId)})}})},
    };
    // Only a PDF move sets choices; for the other moves the key is left out.
    if (choices)
        card.insert(QStringLiteral("choices"), *choices);
    // Undo is offered in the one state where `decideMove` accepts it. The period is the same seven
    // days that `undoableMoves` reports, so the two values need to be changed together.
    if (move.state == QLatin1String("applied")) {
        card.insert(QStringLiteral("undo"),
                    AnyCodable::object({{QStringLiteral("available"), AnyCodable::boolean(true)},
                                        {QStringLiteral("until"), text(formatInternetDateTime(now.addSecs(604800)))},
                                        {QStringLiteral("note"),
                                         copy(QStringLiteral("chat.action.move.undoNote"),
                                              QStringLiteral("Reviews you did since the move go back with the cards."))}}));
        card.insert(QStringLiteral("receipt"),
                    copy(QStringLiteral("chat.action.move.receipt"), QStringLiteral("Moved to ") + target + QStringLiteral(".")));
    } else if (move.state == QLatin1String("undone")) {
        // The receipt names the source subject, since the cards are back there. The other states,
        // such as "open" or "cancelled", get neither a receipt nor an undo offer.
        card.insert(QStringLiteral("receipt"), copy(QStringLiteral("chat.action.move.receiptUndone"),
                                                    QStringLiteral("Moved back to ") + source + QStringLiteral(".")));
    }
    return card;
}

} // namespace sorvel
