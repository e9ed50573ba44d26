/*
 * Turns a proposal, the learner's pick, a time and the right to decide into the texts, notes and
 * actions that a card shows. make() first settles the effective state and derives the
 * state-dependent parts from it, so expiry overrides the proposal's own state. Details::make
 * prepares the body, and rows() flattens the rest into the footer. No clock is read here: the
 * caller must pass a fresh now for expiry, retry and undo to take effect.
 */
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardPresentation.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/IdempotentChatSendRepository.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

bool isOpen(const QString& state) { return state == u"open"; }

} // namespace

ChatActionCardPresentation::Details ChatActionCardPresentation::Details::make(const ChatActionProposal& card,
                                                                              const std::optional<QString>& picked)
{
    Details details;
    details.title = card.title.text;
    details.lines = card.lines;
    details.items = card.items;
    if (card.choices) {
        details.prompt = card.choices->prompt.text;
        for (const ChatActionProposal::Option& option : card.choices->options) {
            // A pick of an unavailable option is still marked selected here, but make() does not
            // count it as a pick.
            Option drawn{.id = option.id, .label = option.label.text, .available = option.available,
                         .selected = picked && *picked == option.id};
            if (option.detail)
                drawn.detail = option.detail->text;
            // A reason on an available option is dropped, so a drawn reason means that the option
            // cannot be taken.
            if (!option.available && option.reason)
                drawn.reason = option.reason->text;
            details.options.append(std::move(drawn));
        }
    }
    return details;
}

ChatActionCardPresentation ChatActionCardPresentation::make(const ChatActionProposal& card,
                                                            const std::optional<QString>& picked, const QDateTime& now,
                                                            bool canDecide)
{
    ChatActionCardPresentation p;
    // The boundary instant already counts as expired.
    p.state = isOpen(card.state) && card.expiresAt && now >= *card.expiresAt ? QStringLiteral("expired") : card.state;
    p.details = Details::make(card, picked);

    // With option a available and b not, picking b or nothing leaves needsPick true, and picking a
    // clears it. An expired card does not need a pick, since p.state is no longer open.
    if (isOpen(p.state) && card.choices && card.choices->required) {
        bool pickedAvailable = false;
        for (const ChatActionProposal::Option& option : card.choices->options)
            pickedAvailable = pickedAvailable || (option.available && picked && *picked == option.id);
        p.needsPick = !pickedAvailable;
    }

    // The three flags need different states, so at most one is true and the order of the branches
    // below does not matter.
    const bool open = canDecide && isOpen(p.state);
    // The comparison is strict: at retryAt itself there is no retry yet. Progress on the card also
    // holds it back.
    const bool retry = canDecide && p.state == u"applying" && !card.progress && card.retryAt && now > *card.retryAt;
    // The undo window is already closed at until itself; without an until, time does not close it.
    const bool undo = canDecide && p.state == u"applied" && card.undo && card.undo->available &&
                      (!card.undo->until || now < *card.undo->until);
    if (open)
        p.actions = {Action::confirm, Action::cancel};
    else if (retry)
        p.actions = {Action::retry};
    else if (undo)
        p.actions = {Action::undo};

    const std::optional<QString> step = card.progress && card.progress->step ? std::optional(card.progress->step->text)
                                                                             : std::nullopt;
    // The proposal's own step text wins over the general wording. A state not named below, such as
    // "open", leaves status empty and so adds no status row.
    if (p.state == u"applying")
        p.status = step.value_or(chatTr("Making the change…", "chatActions.card.applying"));
    else if (p.state == u"undoing")
        p.status = step.value_or(chatTr("Undoing…", "chatActions.card.undoing"));
    else if (p.state == u"applied")
        p.status = chatTr("Done", "chatActions.card.applied");
    else if (p.state == u"undone")
        p.status = chatTr("Undone", "chatActions.card.undone");
    else if (p.state == u"cancelled")
        p.status = chatTr("Cancelled", "chatActions.card.cancelled");
    else if (p.state == u"expired")
        p.status = chatTr("This change expired. Ask again to make it.", "chatActions.card.expired");
    else if (p.state == u"failed")
        p.status = chatTr("This change couldn't be made.", "chatActions.card.failed");

    if (isOpen(p.state) && card.changed)
        p.changed = chatTr("Something changed since this was suggested. Check the new details, then confirm again.",
                              "chatActions.card.changed");
    if (p.state == u"applying" || p.state == u"undoing")
        p.progress = card.progress;
    if (card.error)
        p.error = card.error->text;
    if ((p.state == u"applied" || p.state == u"undone" || p.state == u"failed") && card.receipt)
        p.receipt = card.receipt->text;
    // Unlike the warning and note below, the refusal does not depend on undo, so it still shows
    // when undo is unavailable or its window has closed.
    if (p.state == u"applied" && card.undo && card.undo->refusal)
        p.refusal = card.undo->refusal->text;
    if (undo && card.undo->warning)
        p.undoWarning = card.undo->warning->text;
    if (undo && card.undo->note)
        p.undoNote = card.undo->note->text;
    if (open && card.irreversible)
        p.cannotUndo = chatTr("This can't be undone.", "chatActions.card.cannotUndo");
    if (open && p.needsPick)
        p.pickNote = chatTr("Pick one to continue.", "chatActions.card.pickOne");
    return p;
}

// The order of the calls is the drawing order, and a missing value adds no row. An open card with
// only cannotUndo set gives that note, then confirm, then cancel.
QList<ChatActionCardPresentation::Row> ChatActionCardPresentation::rows() const
{
    QList<Row> rows;
    const auto note = [&](const std::optional<QString>& text, Tone tone) {
        if (text)
            rows.append(Row{Note{*text, tone}});
    };
    note(changed, Tone::caution);
    if (status)
        rows.append(Row{Row::Status{*status}});
    if (progress)
        rows.append(Row{Row::Progress{progress->done, progress->total}});
    note(error, isOpen(state) ? Tone::critical : Tone::muted);
    note(receipt, Tone::muted);
    note(refusal, Tone::muted);
    note(undoWarning, Tone::caution);
    note(undoNote, Tone::muted);
    note(cannotUndo, Tone::muted);
    note(pickNote, Tone::muted);
    for (Action action : actions)
        rows.append(Row{action});
    return rows;
}

QString ChatActionCardPresentation::errorText(const std::exception_ptr& error)
{
    // Starts false, so an error that is not recognised as a transient send failure gets the second
    // sentence.
    bool transient = false;
    inspectError(error, [&](const std::exception& failure) {
        transient = IdempotentChatSendRepository::isTransientSendFailure(failure);
    });
    return transient ? chatTr("Couldn't reach sorvel. Try again.", "chatActions.card.networkError")
                     : chatTr("This change can't be made right now.", "chatActions.card.unavailable");
}

bool hasActionProposal(const ChatMessage& message)
{
    return ChatActionProposal::parse(message.ui).has_value();
}

} // namespace sorvel
