#include "SorvelPlaces/Assessment/QuizSupportSheets.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelPlaces/Assessment/QuizHelpPane.h"

#include <QCoreApplication>
#include <QDialog>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("QuizSupportSheets", text); }

void closeSheet(QPointer<QDialog>& sheet)
{
    if (QDialog* open = sheet.data()) {
        sheet.clear();
        open->reject();
    }
}

} // namespace

QuizSupportSheets::QuizSupportSheets(Inputs inputs, QWidget* host) : QObject(host), inputs_(std::move(inputs)), host_(host) {}

QWidget* QuizSupportSheets::helpSheet() const { return helpSheet_.data(); }

QWidget* QuizSupportSheets::pdfSourceSheet() const { return pdfSheet_.data(); }

SubjectTabPayload QuizSupportSheets::excerptPayload(const PdfExcerptHandoff& handoff)
{
    return SubjectTabPayload{
        .fileHash = handoff.fileHash,
        .page = handoff.excerpt.pageNumber,
        .chatDraft = handoff.seedText,
        .chatTeaching = handoff.intent == PdfExcerptIntent::teach,
    };
}

qint64 QuizSupportSheets::pageIndex(const QuizPdfSourceRequest& request) { return std::max<qint64>(request.targetPage - 1, 0); }

void QuizSupportSheets::setActiveHelpRequest(const std::optional<QuizQuestionHelpRequest>& request)
{
    if (request && activeHelpRequest_ && activeHelpRequest_->identity() == request->identity() && helpSheet_)
        return;
    closeSheet(helpSheet_);
    activeHelpRequest_ = request;
    if (!request || !host_)
        return;
    // One conversation per question: the key is the request's identity.
    const QString key = request->identity();
    const QPointer<QuizSupportSheets> self(this);
    helpSheet_ = QuizViews::openSheet(host_, QStringLiteral("quiz.helpSheet"), say("Ask AI"), QSize(560, 720),
                                      [&](std::function<void()> close) {
                                          return new QuizHelpPane({
                                              .chatDependencies = inputs_.chatDependencies,
                                              .setId = inputs_.setId,
                                              .prompt = request->prompt,
                                              .attachments = request->attachments(),
                                              .initialConversationId = helpConversationIds_.contains(key)
                                                                           ? std::optional(helpConversationIds_.value(key))
                                                                           : std::nullopt,
                                              .onConversationReady =
                                                  [self, key](const QString& conversationId) {
                                                      if (self)
                                                          self->helpConversationIds_.insert(key, conversationId);
                                                  },
                                              .onDone = std::move(close),
                                              .services = {.clock = inputs_.clock,
                                                           .random = inputs_.random,
                                                           .preferences = inputs_.preferences,
                                                           .imageFetcher = inputs_.fetcher},
                                          });
                                      });
    const QPointer<QDialog> sheet = helpSheet_;
    connect(helpSheet_, &QDialog::finished, this, [this, sheet] {
        // A sheet replaced by a newer request leaves that one alone.
        if (helpSheet_ == sheet || !helpSheet_) {
            helpSheet_.clear();
            activeHelpRequest_.reset();
        }
    });
}

void QuizSupportSheets::setActivePdfSourceRequest(const std::optional<QuizPdfSourceRequest>& request)
{
    if (request && activePdfSourceRequest_ && activePdfSourceRequest_->identity() == request->identity() && pdfSheet_)
        return;
    closeSheet(pdfSheet_);
    activePdfSourceRequest_ = request;
    if (!request || !host_)
        return;
    const QPointer<QuizSupportSheets> self(this);
    pdfSheet_ = QuizViews::openSheet(
        host_, QStringLiteral("quiz.pdfSourceSheet"), request->label.value_or(say("Source")), QSize(900, 720),
        [&](std::function<void()> close) {
            return new PdfViewerView(PdfViewerView::Input{
                .dependencies = inputs_.documentsDependencies,
                .setId = inputs_.setId,
                .fileHash = request->fileHash,
                .initialPageIndex = pageIndex(*request),
                .usesAnswerCard = false,
                .fileProcessing = false,
                .onExcerptHandoff =
                    [self, close](const PdfExcerptHandoff& handoff) {
                        if (!self)
                            return;
                        self->excerptAfterDismiss_ = excerptPayload(handoff);
                        close();
                    },
                .onDismiss = close,
                .services = {.clock = inputs_.clock, .random = inputs_.random, .images = {.fetcher = inputs_.fetcher}},
            });
        });
    const QPointer<QDialog> sheet = pdfSheet_;
    connect(pdfSheet_, &QDialog::finished, this, [this, sheet] {
        if (pdfSheet_ == sheet || !pdfSheet_) {
            pdfSheet_.clear();
            activePdfSourceRequest_.reset();
        }
        pdfSheetGone();
    });
}

void QuizSupportSheets::pdfSheetGone()
{
    if (!excerptAfterDismiss_)
        return;
    const SubjectTabPayload payload = *excerptAfterDismiss_;
    excerptAfterDismiss_.reset();
    if (inputs_.onExcerptHandoff)
        inputs_.onExcerptHandoff(payload);
}

} // namespace sorvel
