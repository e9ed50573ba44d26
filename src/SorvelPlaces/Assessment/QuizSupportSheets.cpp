/*
 * Raises a quiz question's help chat and its source PDF over one host, each driven by a setter
 * that takes an optional request. No request closes the sheet, the same identity leaves an open
 * one alone, and another identity replaces it. The help chat writes its conversation id and unsent
 * composer into the shared drafts under the question's identity, and the next opening reads them
 * back. An excerpt from the PDF is parked, the sheet is dismissed, and a queued call then hands it
 * to the host.
 */
#include "SorvelPlaces/Assessment/QuizSupportSheets.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelPlaces/Assessment/QuizHelpPane.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("QuizSupportSheets", text); }

} // namespace

QuizSupportSheets::QuizSupportSheets(Inputs inputs, QWidget* host) : QObject(host), inputs_(std::move(inputs)), host_(host)
{
    // The other methods use `drafts` without a null check and rely on this.
    if (!inputs_.drafts)
        inputs_.drafts = std::make_shared<SubjectChatDrafts>();
}

// A draft can hold unsent text before any conversation exists; such entries are left out.
QHash<QString, QString> QuizSupportSheets::helpConversationIds() const
{
    QHash<QString, QString> ids;
    for (auto it = inputs_.drafts->quizHelp.cbegin(); it != inputs_.drafts->quizHelp.cend(); ++it)
        if (it->conversationId)
            ids.insert(it.key(), *it->conversationId);
    return ids;
}

QWidget* QuizSupportSheets::helpSheet() const { return helpSheet_ ? helpSheet_->sheet() : nullptr; }

QWidget* QuizSupportSheets::pdfSourceSheet() const { return pdfSheet_ ? pdfSheet_->sheet() : nullptr; }

// The page number is passed on as the excerpt has it, without the shift to a 0-based index that
// `pageIndex` makes.
SubjectTabPayload QuizSupportSheets::excerptPayload(const PdfExcerptHandoff& handoff)
{
    return SubjectTabPayload{
        .fileHash = handoff.fileHash,
        .page = handoff.excerpt.pageNumber,
        .chatDraft = handoff.seedText,
        .chatTeaching = handoff.intent == PdfExcerptIntent::teach,
    };
}

// Source requests count pages from 1: page 5 gives index 4, while 1, 0 and negative pages all give
// 0.
qint64 QuizSupportSheets::pageIndex(const QuizPdfSourceRequest& request) { return std::max<qint64>(request.targetPage - 1, 0); }

void QuizSupportSheets::setActiveHelpRequest(const std::optional<QuizQuestionHelpRequest>& request)
{
    // The sheet must still be held as well: the same question asked after its sheet has gone opens
    // a new one.
    if (request && activeHelpRequest_ && activeHelpRequest_->identity() == request->identity() && helpSheet_)
        return;
    // The one open goes without its dismissal: the new request is the active one.
    if (helpSheet_)
        helpSheet_.end();
    activeHelpRequest_ = request;
    if (!request || !host_)
        return;
    // One conversation per question: the key is the request's identity.
    const QString key = request->identity();
    // The callbacks below hold the drafts and the key, not `this`, so they can still record after
    // this object is gone.
    const std::shared_ptr<SubjectChatDrafts> drafts = inputs_.drafts;
    // `value` returns a default without inserting, so merely opening a question adds no draft
    // here.
    const SubjectChatDrafts::QuizHelp left = drafts->quizHelp.value(key);
    // What the composer opens with when the learner has not changed it: the prompt, into a
    // conversation without messages only.
    const QString seeded = left.conversationId ? QString() : request->prompt.trimmed();
    const QList<ChatAttachment> seededChips = left.conversationId ? QList<ChatAttachment>() : request->attachments();
    auto* pane = new QuizHelpPane({
        .chatDependencies = inputs_.chatDependencies,
        .setId = inputs_.setId,
        .prompt = request->prompt,
        .attachments = request->attachments(),
        .initialConversationId = left.conversationId,
        .onConversationReady = [drafts, key](const QString& conversationId) { drafts->quizHelp[key].conversationId = conversationId; },
        .onDone = [this] { helpSheet_.dismiss(); },
        .services = {.clock = inputs_.clock, .random = inputs_.random, .preferences = inputs_.preferences, .imageFetcher = inputs_.fetcher},
        .unsentText = left.text,
        .unsentAttachments = left.attachments,
        .onComposerChange =
            [drafts, key, seededChips](const QString& text) {
                // `[]` creates the question's draft on its first change.
                SubjectChatDrafts::QuizHelp& kept = drafts->quizHelp[key];
                // The first change of text also records the chips the composer opened with. If the
                // prompt came with two pages and the learner types one letter, the draft holds the
                // new text and both pages; otherwise it would reopen without them.
                if (!kept.text)
                    kept.attachments = seededChips;
                kept.text = text;
            },
        .onContextChange =
            [drafts, key, seeded](const QList<ChatAttachment>& attachments) {
                SubjectChatDrafts::QuizHelp& kept = drafts->quizHelp[key];
                // The other way round: if the learner removes one of two pages before typing, the
                // trimmed prompt is recorded with the page that is left. Without a text the draft
                // would not count as unsent, and the pane would open with the prompt and both
                // pages again.
                if (!kept.text)
                    kept.text = seeded;
                kept.attachments = attachments;
            },
    });
    // A conversation, as a page, takes the room the window gives it.
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The pane's own bar holds its title and Done: one header, one way to close.
    helpSheet_ = presentTitledSheet(host_, QStringLiteral("quiz.helpSheet"), QString(), pane, [this] { activeHelpRequest_.reset(); },
                                    SorvelSheetClose::inContent);
}

// Follows the same replace-or-leave rules as the help request, but keeps nothing between openings:
// the viewer starts at the request's page each time.
void QuizSupportSheets::setActivePdfSourceRequest(const std::optional<QuizPdfSourceRequest>& request)
{
    if (request && activePdfSourceRequest_ && activePdfSourceRequest_->identity() == request->identity() && pdfSheet_)
        return;
    if (pdfSheet_)
        pdfSheet_.end();
    activePdfSourceRequest_ = request;
    if (!request || !host_)
        return;
    const QPointer<QuizSupportSheets> self(this);
    auto* viewer = new PdfViewerView(PdfViewerView::Input{
        .dependencies = inputs_.documentsDependencies,
        .setId = inputs_.setId,
        .fileHash = request->fileHash,
        .initialPageIndex = pageIndex(*request),
        .usesAnswerCard = false,
        .fileProcessing = false,
        .onExcerptHandoff =
            [self](const PdfExcerptHandoff& handoff) {
                if (!self)
                    return;
                // Parked before the dismissal, whose callback queues `pdfSheetGone` to collect it.
                self->excerptAfterDismiss_ = excerptPayload(handoff);
                self->pdfSheet_.dismiss();
            },
        .onDismiss = [this] { pdfSheet_.dismiss(); },
        .services = {.clock = inputs_.clock, .random = inputs_.random, .images = {.fetcher = inputs_.fetcher}},
    });
    viewer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    pdfSheet_ = presentTitledSheet(host_, QStringLiteral("quiz.pdfSourceSheet"), request->label.value_or(say("Source")), viewer,
                                   [this] {
                                       activePdfSourceRequest_.reset();
                                       // Handed on once the sheet has gone, after its dismissal.
                                       QMetaObject::invokeMethod(this, &QuizSupportSheets::pdfSheetGone, Qt::QueuedConnection);
                                   });
}

// Runs after every dismissal of the PDF sheet; when the learner just closed it, nothing is parked
// and it returns.
void QuizSupportSheets::pdfSheetGone()
{
    if (!excerptAfterDismiss_)
        return;
    // Copied and cleared before the callback runs, so a later call cannot deliver the same excerpt
    // twice. It is cleared even when the host gave no callback.
    const SubjectTabPayload payload = *excerptAfterDismiss_;
    excerptAfterDismiss_.reset();
    if (inputs_.onExcerptHandoff)
        inputs_.onExcerptHandoff(payload);
}

} // namespace sorvel
