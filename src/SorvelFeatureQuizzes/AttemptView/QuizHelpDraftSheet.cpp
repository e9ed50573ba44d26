/*
 * Lays out a sheet that shows a prepared help prompt in a scrolling page under a bar holding Close
 * and Copy. The prompt drawn and the text copied are both read from request_, so the user gets
 * exactly what is on screen. Copy leaves the sheet open, and Close only calls the callback, so
 * dismissing the sheet is up to whoever supplied it.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizHelpDraftSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
QString say(const char* source) { return QuizViews::text(source); }

} // namespace

// The arguments are moved into the members, so the body must read request_ and close_ and not the
// parameters of similar name, which are already emptied.
QuizHelpDraftSheet::QuizHelpDraftSheet(QuizQuestionHelpRequest request, ClipboardClient clipboard,
                                       std::function<void()> close, QWidget* parent)
    : QWidget(parent), request_(std::move(request)), clipboard_(std::move(clipboard)), close_(std::move(close))
{
    setObjectName(QStringLiteral("quiz.helpDraft"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new SorvelSheetBar({.doneText = say("Close"),
                                    .doneName = QStringLiteral("quiz.helpDraft.close"),
                                    .onDone =
                                        [this] {
                                            // The callback is optional, and calling an empty
                                            // std::function throws, so without one the button does
                                            // nothing.
                                            if (close_)
                                                close_();
                                        },
                                    .doneLeads = true},
                                   this);
    bar->row()->setContentsMargins(16, 12, 16, 0);
    auto* copyButton = new SorvelButton(say("Copy"), SorvelTextButtonStyle{});
    copyButton->setObjectName(QStringLiteral("quiz.helpDraft.copy"));
    connect(copyButton, &QAbstractButton::clicked, this, &QuizHelpDraftSheet::copy);
    bar->addTrailingAction(copyButton);
    layout->addWidget(bar);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(label(say("Ask AI draft"), TextStyle::title2, Colors::textPrimary(), Weight::bold));
    column->addWidget(label(say("This is prepared but not sent."), TextStyle::footnote, Colors::textSecondary()));
    auto* prompt = label(request_.prompt, TextStyle::footnote, Colors::textPrimary());
    prompt->setObjectName(QStringLiteral("quiz.helpDraft.prompt"));
    column->addWidget(QuizViews::filledPanel(prompt, Colors::surfaceMuted(), 14, 16), 0, Qt::AlignLeft);
    column->addStretch(1);
    // The stretch of 1 gives the page all height left under the bar, so a long prompt scrolls
    // while Close and Copy stay in reach.
    layout->addWidget(QuizViews::scrolling(page), 1);
}

// Does nothing when the clipboard client carries no copyString function.
void QuizHelpDraftSheet::copy()
{
    // A copy that did not take is not reported: pressing Copy again is the remedy.
    if (clipboard_.copyString)
        clipboard_.copyString(request_.prompt);
}

} // namespace sorvel

#include "moc_QuizHelpDraftSheet.cpp"
