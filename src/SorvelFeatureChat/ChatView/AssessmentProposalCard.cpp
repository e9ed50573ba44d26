/*
 * Shows one assessment proposal and runs the learner's decisions on it. The constructor makes the
 * fixed parts once, and render() then derives every text, visibility and enabled state from the
 * proposal, busy_ and localError_. Whatever changes one of those three ends in render(), so no
 * part is updated on its own. Confirming and picking a pathway both go through decide(), which
 * lets one decision run at a time. Its callback reports failure or nothing; the receipt is read
 * from the proposal, so a queued or refused confirmation shows once setProposal() brings it.
 */
#include "SorvelFeatureChat/ChatView/AssessmentProposalCard.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureChat/ChatView/FlowTokensView.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

// Longer lists are cut here and the rest is counted: 9 items give six rows and "+3 more".
constexpr qsizetype shownItems = 6;

} // namespace

AssessmentProposalCard::AssessmentProposalCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.assessment"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    // Every part is made once, in reading order; `render` sets their values and which show.
    const auto caption = [this](ThemeColor color, const char* name = nullptr) {
        // Each call also adds its line to the layout, so the order of the calls below is the order
        // on the card.
        auto* line = chatText(QString(), TextStyle::caption, Weight::regular, std::move(color));
        if (name)
            line->setObjectName(QString::fromLatin1(name));
        layout_->addWidget(line);
        return line;
    };
    title_ = chatText(QString(), TextStyle::caption, Weight::semibold, Colors::warningText());
    title_->setObjectName(QStringLiteral("chat.assessment.title"));
    layout_->addWidget(title_);
    // The holder keeps the place between title and summary, so chips made later by render() land
    // there and not at the end of the card.
    tokensHolder_ = new QWidget;
    auto* tokens = new QVBoxLayout(tokensHolder_);
    tokens->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(tokensHolder_);
    summary_ = chatText(QString(), TextStyle::subheadline, Weight::regular, Colors::textPrimary());
    layout_->addWidget(summary_);
    items_ = new SorvelKeyedBox;
    items_->setSpacing(layout_->spacing());
    layout_->addWidget(items_);
    more_ = caption(Colors::textSecondary(), "chat.assessment.more");
    note_ = caption(Colors::textSecondary());
    superseded_ = caption(Colors::textSecondary(), "chat.assessment.superseded");
    superseded_->setText(chatTr("Replaced by the newer proposal below."));
    pathwayMessage_ = caption(Colors::textSecondary());
    // The pathways by their ids: a decision in flight turns them off in place.
    pathways_ = new SorvelKeyedBox;
    pathways_->setSpacing(layout_->spacing());
    layout_->addWidget(pathways_);
    refused_ = caption(Colors::dangerText(), "chat.assessment.refused");
    confirm_ = chatWorkingButton(QString(), SorvelPrimaryButtonStyle{}, QStringLiteral("chat.assessment.confirm"));
    // The callback is read from inputs_ at the press; decide() ignores an empty one.
    connect(confirm_, &QAbstractButton::clicked, this, [this] { decide(inputs_.onConfirm); });
    layout_->addWidget(confirm_);
    confirmNote_ = caption(Colors::textSecondary());
    receiptRefused_ = caption(Colors::dangerText(), "chat.assessment.receiptRefused");
    queued_ = caption(Colors::textSecondary(), "chat.assessment.queued");
    openQuizzes_ = new SorvelButton(chatTr("Open Quizzes"), SorvelSecondaryButtonStyle{});
    openQuizzes_->setObjectName(QStringLiteral("chat.assessment.openQuizzes"));
    connect(openQuizzes_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onOpenQuizzes)
            inputs_.onOpenQuizzes();
    });
    layout_->addWidget(openQuizzes_);
    error_ = caption(Colors::dangerText(), "chat.assessment.error");
    // A decision being sent turns its button off: the card holds the keyboard meanwhile and gives it
    // back to the button when a failure turns it on again.
    KeyboardConventions::keepKeyboardWhileOff(confirm_);
    // Has to come last: render() touches every widget made above.
    render();
}

// An equal proposal changes nothing. A new one leaves busy_ and localError_ alone, so a decision
// in flight stays in flight and an error stays until the next decision starts.
void AssessmentProposalCard::setProposal(const ChatUiAssessmentProposal& proposal)
{
    if (proposal == inputs_.proposal)
        return;
    inputs_.proposal = proposal;
    render();
}

bool AssessmentProposalCard::isSuperseded() const
{
    const auto entry = inputs_.proposal.raw.find(QStringLiteral("superseded"));
    // asBool() gives an optional: the first test asks whether the entry is a boolean, the second
    // reads its value, so a stored false passes the first and fails the second.
    return entry != inputs_.proposal.raw.end() && entry->asBool() && *entry->asBool();
}

void AssessmentProposalCard::decide(std::function<void(Done)> decision)
{
    if (busy_ || !decision)
        return;
    // The busy state is set and drawn before the decision runs, so a `done` called from inside it
    // finds that state in place and can undo it.
    busy_ = true;
    localError_.reset();
    render();
    // The card may be gone when the answer comes; the guarded pointer turns a late answer into
    // nothing.
    const QPointer<AssessmentProposalCard> self(this);
    decision([self](std::exception_ptr error) {
        if (!self)
            return;
        if (error)
            self->localError_ = FeatureLog::userMessage(error);
        // Cleared before render(), which reads it to turn the answers on again. A null `error`
        // leaves localError_ empty, as it was reset at the start.
        self->busy_ = false;
        self->render();
    });
}

void AssessmentProposalCard::render()
{
    const ChatUiAssessmentProposal& p = inputs_.proposal;
    const QString status = p.status();
    const bool needsInput = status == u"needs_input";
    const bool superseded = isSuperseded();
    const bool hasReceipt = p.receipt().has_value();
    // No value hides the line. A value that is an empty string still leaves it visible.
    const auto line = [](ThemedText* text, const std::optional<QString>& value) {
        text->setText(value.value_or(QString()));
        text->setVisible(value.has_value());
    };
    // The text is worked out by the caller even when `shown` is false, so each expression passed
    // here must hold for any proposal.
    const auto when = [](bool shown, const QString& text) { return shown ? std::optional(text) : std::nullopt; };

    // A decision sent turns every answer off at once, so the keyboard waits on the one pressed.
    if (busy_) {
        // These are the pathway rows of the previous render, still in the box at this point. The
        // steps below set the same off state on each control again.
        QList<QWidget*> answers{confirm_};
        for (QWidget* pathway : pathways_->rows())
            answers << pathway;
        turnChatControlsOff(answers);
    }
    title_->setText(needsInput ? chatTr("Pick a pathway") : chatTr("Ready to generate"));
    // The tokens only show what they are made with; new tokens take the old ones' place.
    const QList<ChatUiPlanSummaryToken> tokens = needsInput ? QList<ChatUiPlanSummaryToken>() : p.tokens();
    // Both lists start empty, so a first render without tokens makes no chips, and an unchanged
    // list keeps the view it has.
    if (tokens != shownTokens_) {
        shownTokens_ = tokens;
        if (tokens_)
            discardWidget(tokens_);
        tokens_ = tokens.isEmpty() ? nullptr : new FlowTokensView(tokens);
        if (tokens_)
            tokensHolder_->layout()->addWidget(tokens_);
    }
    tokensHolder_->setVisible(tokens_ != nullptr);
    line(summary_, p.summary());

    const auto setItem = [](ThemedText& line, const QString& item) { line.setText(chatTr("• %1").arg(item)); };
    // Rows are matched by position: a changed text is set on the line already there, and mid()
    // copes with lists shorter than the limit.
    setChatRows(
        items_, p.items().mid(0, shownItems), SorvelKeyedPiece::byPlace(),
        [setItem](const QString& text) {
            auto* item = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
            item->setObjectName(QStringLiteral("chat.assessment.item"));
            item->setMaximumLines(1);
            item->setWrap(false);
            setItem(*item, text);
            return item;
        },
        setItem);
    // Negative for short lists, 4 items giving -2. The line is then hidden, but its text is still
    // built, hence the floor of 0 in the count.
    const qsizetype more = p.items().size() - shownItems;
    line(more_, when(more > 0, QCoreApplication::translate("Chat", "+%Ln more", nullptr, pluralCount(std::max<qsizetype>(more, 0)))));
    line(note_, p.note());
    superseded_->setVisible(superseded);

    // A superseded proposal offers no pathways: the list below becomes empty and the box loses its
    // buttons.
    const bool picksPathway = needsInput && !superseded;
    line(pathwayMessage_, when(picksPathway, p.message().value_or(chatTr("This exam blueprint needs a pathway before it can be generated."))));
    const QList<ChatUiAssessmentProposal::PathwayOption> options =
        picksPathway ? p.pathwayOptions() : QList<ChatUiAssessmentProposal::PathwayOption>();
    using Pathway = ChatUiAssessmentProposal::PathwayOption;
    const auto setPathway = [this](SorvelButton& button, const Pathway& option) {
        button.setText(option.name);
        button.setEnabled(!busy_);
    };
    setChatRows(
        pathways_, options, [](const Pathway& option) { return option.id; },
        [this, setPathway](const Pathway& option) {
            auto* button = new SorvelButton(QString(), SorvelSecondaryButtonStyle{});
            button->setObjectName(QStringLiteral("chat.assessment.pathway.") + option.id);
            KeyboardConventions::keepKeyboardWhileOff(button);
            connect(button, &QAbstractButton::clicked, this, [this, id = option.id] {
                // A lambda makes a non-empty function whatever it wraps, so a missing
                // onPickPathway is passed on as an empty one. Otherwise decide() would take it for
                // a real decision and turn busy.
                decide(inputs_.onPickPathway ? std::function<void(Done)>([this, id](Done done) { inputs_.onPickPathway(id, done); })
                                             : std::function<void(Done)>());
            });
            setPathway(*button, option);
            return button;
        },
        setPathway);
    line(refused_, when(status == u"refused", p.message().value_or(chatTr("This selection cannot be generated."))));

    const bool previews = status == u"preview" && !superseded;
    // A committed receipt wins over busy_, so the title reads as queued even while the callback is
    // still due.
    setChatButtonTitle(confirm_, p.isCommitted() ? chatTr("Generation queued")
                                 : busy_         ? chatTr("Confirming…")
                                                 : chatTr("Confirm and generate"));
    setChatButtonWorking(confirm_, busy_);
    // Any receipt keeps the button off, a refused one too, until a proposal without one arrives.
    confirm_->setEnabled(previews && !busy_ && !hasReceipt && !p.resolvesToNothing());
    confirm_->setVisible(previews);
    line(confirmNote_, when(previews, p.resolvesToNothing() ? chatTr("This selection resolves to nothing. Ask for a wider scope.")
                                                            : chatTr("Nothing is generated until you press this.")));
    // A receipt leads to one of two lines: not committed shows the refusal, committed shows the
    // queued line, worded differently for a duplicate.
    line(receiptRefused_, when(hasReceipt && !p.isCommitted(), p.receiptMessage().value_or(chatTr("The confirmation was refused."))));
    line(queued_, when(p.isCommitted(), p.isDuplicateReceipt()
                                             ? chatTr("Already queued from this confirmation. The original request stands.")
                                             : chatTr("Generation is queued. It appears in this subject's quizzes when it completes.")));
    openQuizzes_->setVisible(p.isCommitted() && inputs_.onOpenQuizzes);
    line(error_, localError_);
}

} // namespace sorvel

#include "moc_AssessmentProposalCard.cpp"
