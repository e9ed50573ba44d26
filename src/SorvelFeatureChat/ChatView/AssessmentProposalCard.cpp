#include "SorvelFeatureChat/ChatView/AssessmentProposalCard.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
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

constexpr qsizetype shownItems = 6;

} // namespace

AssessmentProposalCard::AssessmentProposalCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.assessment"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(8);
    render();
}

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
    return entry != inputs_.proposal.raw.end() && entry->asBool() && *entry->asBool();
}

void AssessmentProposalCard::decide(std::function<void(Done)> decision)
{
    if (busy_ || !decision)
        return;
    busy_ = true;
    localError_.reset();
    render();
    const QPointer<AssessmentProposalCard> self(this);
    decision([self](std::exception_ptr error) {
        if (!self)
            return;
        if (error)
            self->localError_ = FeatureLog::userMessage(error);
        self->busy_ = false;
        self->render();
    });
}

void AssessmentProposalCard::render()
{
    clearLayout(layout_);
    const ChatUiAssessmentProposal& p = inputs_.proposal;
    const QString status = p.status();
    const bool needsInput = status == u"needs_input";
    const bool superseded = isSuperseded();
    const bool hasReceipt = p.receipt().has_value();
    const auto caption = [&](const QString& text, ThemeColor color, const char* name = nullptr) {
        auto* line = chatText(text, TextStyle::caption, Weight::regular, std::move(color));
        if (name)
            line->setObjectName(QString::fromLatin1(name));
        layout_->addWidget(line);
        return line;
    };

    auto* title = chatText(needsInput ? chatTr("Pick a pathway") : chatTr("Ready to generate"), TextStyle::caption,
                           Weight::semibold, Colors::warningText());
    title->setObjectName(QStringLiteral("chat.assessment.title"));
    layout_->addWidget(title);
    const QList<ChatUiPlanSummaryToken> tokens = p.tokens();
    if (!needsInput && !tokens.isEmpty())
        layout_->addWidget(new FlowTokensView(tokens));
    if (const auto summary = p.summary())
        layout_->addWidget(chatText(*summary, TextStyle::subheadline, Weight::regular, Colors::textPrimary()));
    const QStringList items = p.items();
    for (qsizetype i = 0; i < std::min(items.size(), shownItems); ++i) {
        auto* line = caption(chatTr("• %1").arg(items[i]), Colors::textSecondary(), "chat.assessment.item");
        line->setMaximumLines(1);
        line->setWrap(false);
    }
    if (const qsizetype more = items.size() - shownItems; more > 0)
        caption(QCoreApplication::translate("Chat", "+%Ln more", nullptr, pluralCount(more)), Colors::textSecondary(), "chat.assessment.more");
    if (const auto note = p.note())
        caption(*note, Colors::textSecondary());
    if (superseded)
        caption(chatTr("Replaced by the newer proposal below."), Colors::textSecondary(), "chat.assessment.superseded");
    if (needsInput && !superseded) {
        caption(p.message().value_or(chatTr("This exam blueprint needs a pathway before it can be generated.")),
                Colors::textSecondary());
        for (const auto& option : p.pathwayOptions()) {
            auto* button = new SorvelButton(option.name, SorvelSecondaryButtonStyle{});
            button->setObjectName(QStringLiteral("chat.assessment.pathway.") + option.id);
            button->setEnabled(!busy_);
            connect(button, &QAbstractButton::clicked, this, [this, id = option.id] {
                decide(inputs_.onPickPathway ? std::function<void(Done)>([this, id](Done done) { inputs_.onPickPathway(id, done); })
                                             : std::function<void(Done)>());
            });
            layout_->addWidget(button);
        }
    }
    if (status == u"refused")
        caption(p.message().value_or(chatTr("This selection cannot be generated.")), Colors::dangerText(),
                "chat.assessment.refused");
    if (status == u"preview" && !superseded) {
        const QString label = p.isCommitted() ? chatTr("Generation queued")
                              : busy_         ? chatTr("Confirming…")
                                              : chatTr("Confirm and generate");
        auto* confirm = chatWorkingButton(label, SorvelPrimaryButtonStyle{}, QStringLiteral("chat.assessment.confirm"));
        setChatButtonWorking(confirm, busy_);
        confirm->setEnabled(!busy_ && !hasReceipt && !p.resolvesToNothing());
        connect(confirm, &QAbstractButton::clicked, this, [this] { decide(inputs_.onConfirm); });
        layout_->addWidget(confirm);
        caption(p.resolvesToNothing() ? chatTr("This selection resolves to nothing. Ask for a wider scope.")
                                      : chatTr("Nothing is generated until you press this."),
                Colors::textSecondary());
    }
    if (hasReceipt && !p.isCommitted())
        caption(p.receiptMessage().value_or(chatTr("The confirmation was refused.")), Colors::dangerText(),
                "chat.assessment.receiptRefused");
    if (p.isCommitted()) {
        caption(p.isDuplicateReceipt() ? chatTr("Already queued from this confirmation. The original request stands.")
                                       : chatTr("Generation is queued. It appears in this subject's quizzes when it completes."),
                Colors::textSecondary(), "chat.assessment.queued");
        if (inputs_.onOpenQuizzes) {
            auto* open = new SorvelButton(chatTr("Open Quizzes"), SorvelSecondaryButtonStyle{});
            open->setObjectName(QStringLiteral("chat.assessment.openQuizzes"));
            connect(open, &QAbstractButton::clicked, this, [this] { inputs_.onOpenQuizzes(); });
            layout_->addWidget(open);
        }
    }
    if (localError_)
        caption(*localError_, Colors::dangerText(), "chat.assessment.error");
    showChatLayout(layout_);
}

} // namespace sorvel

#include "moc_AssessmentProposalCard.cpp"
