#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureChat/ChatView/AssessmentProposalCard.h"
#include "SorvelFeatureChat/ChatView/AssistantTypingIndicator.h"
#include "SorvelFeatureChat/ChatView/CitationChip.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"
#include "SorvelFeatureChat/ReaderAnswer/ExcerptQuote.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

const QString quoteOpening = QStringLiteral(":\n\u201C\u2026");

std::optional<ChatUiAssessmentProposal> assessmentOf(const ChatMessage& message)
{
    const auto payload = ChatUiPayload::fromMessage(message.ui);
    if (!payload)
        return std::nullopt;
    if (const auto* proposal = std::get_if<ChatUiAssessmentProposal>(&payload->value))
        return *proposal;
    return std::nullopt;
}

} // namespace

namespace {

// Where an excerpt prompt's markers are: the quote's opening, "[[", "]]", and the blank line after
// them (-1 when there is none).
struct ExcerptMarks {
    qsizetype opening = -1;
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype blank = -1;
};

std::optional<ExcerptMarks> excerptMarks(const QString& text)
{
    ExcerptMarks marks;
    marks.opening = text.indexOf(quoteOpening);
    if (marks.opening < 0)
        return std::nullopt;
    marks.start = text.indexOf(QStringLiteral("[["), marks.opening + quoteOpening.size());
    if (marks.start < 0)
        return std::nullopt;
    marks.end = text.indexOf(QStringLiteral("]]"), marks.start + 2);
    if (marks.end < 0)
        return std::nullopt;
    marks.blank = text.indexOf(QStringLiteral("\n\n"), marks.end + 2);
    return marks;
}

} // namespace

std::optional<ReaderAskedExcerpt> ReaderAnswerMessageRow::parseExcerptPrompt(const QString& text)
{
    const std::optional<ExcerptMarks> marks = excerptMarks(text);
    if (!marks)
        return std::nullopt;
    ReaderAskedExcerpt excerpt;
    excerpt.selection = text.mid(marks->start + 2, marks->end - marks->start - 2);
    static const QRegularExpression pagePattern(QStringLiteral("\\(p\\. \\d+\\)"));
    const QRegularExpressionMatch page = pagePattern.match(text.left(marks->opening));
    if (page.hasMatch()) {
        QString digits;
        for (const QChar c : page.captured(0))
            if (c.isDigit())
                digits += c;
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        if (ok)
            excerpt.page = number;
    }
    if (marks->blank >= 0) {
        const QString question = text::trimmed(text.mid(marks->blank + 2));
        if (!question.isEmpty())
            excerpt.question = question;
    }
    return excerpt;
}

std::optional<ReaderAnswerMessageRow::ExcerptDraft> ReaderAnswerMessageRow::splitExcerptDraft(const QString& text)
{
    const std::optional<ExcerptMarks> marks = excerptMarks(text);
    if (!marks)
        return std::nullopt;
    ExcerptDraft draft{.excerpt = *parseExcerptPrompt(text)};
    draft.excerpt.question.reset();
    draft.quote = marks->blank < 0 ? text : text.left(marks->blank);
    if (marks->blank >= 0)
        draft.instruction = text.mid(marks->blank + 2);
    return draft;
}

bool ReaderAnswerMessageRow::showsTypingIndicator(const ChatMessage& message)
{
    if (message.pending != true)
        return false;
    return text::trimmed(message.text).isEmpty() || (message.streaming != true && message.text == QStringLiteral("\u2026"));
}

QString ReaderAnswerMessageRow::excerptCaption(const ReaderAskedExcerpt& excerpt)
{
    return excerpt.page ? chatTr("Page %1").arg(*excerpt.page) : chatTr("Selection");
}

ReaderAnswerMessageRow::ReaderAnswerMessageRow(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.viewModel)
{
    setObjectName(QStringLiteral("reader.answer.row.") + inputs_.message.id);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

void ReaderAnswerMessageRow::setMessage(const ChatMessage& message)
{
    if (message == inputs_.message)
        return;
    inputs_.message = message;
    render();
}

void ReaderAnswerMessageRow::render()
{
    clearLayout(layout_);
    const ChatMessage& message = inputs_.message;
    switch (message.role) {
    case ChatRole::user:
        addQuestion(message);
        break;
    case ChatRole::assistant:
        addAnswer(message);
        break;
    case ChatRole::system:
        if (assessmentOf(message))
            addAnswer(message);
        break;
    }
    showChatLayout(layout_);
}

void ReaderAnswerMessageRow::addQuestion(const ChatMessage& message)
{
    layout_->setSpacing(4);
    if (const auto excerpt = parseExcerptPrompt(message.text)) {
        layout_->addWidget(new ExcerptQuote(*excerpt, QStringLiteral("reader.answer.quote")));
    } else {
        auto* bubble = new ChatPanel(std::optional(Colors::accentTint()), std::nullopt, 14);
        bubble->setObjectName(QStringLiteral("reader.answer.bubble"));
        auto* inside = new QVBoxLayout(bubble);
        inside->setContentsMargins(10, 8, 10, 8);
        inside->addWidget(chatText(message.text, TextStyle::subheadline, Weight::regular, Colors::textPrimary()));
        layout_->addWidget(bubble);
    }
    if (message.failed == true) {
        auto* retry = new SorvelButton(chatTr("Failed to send. Retry"), [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = TextStyle::caption2;
            look.weight = Weight::regular;
            look.labelColor = Colors::dangerText();
            return look;
        });
        retry->setSymbol(QStringLiteral("exclamationmark.circle.fill"));
        retry->setObjectName(QStringLiteral("reader.answer.retry"));
        connect(retry, &QAbstractButton::clicked, this, [model = model_, id = message.id] {
            if (model)
                model->retryFailedMessage(id);
        });
        layout_->addWidget(retry, 0, Qt::AlignRight);
    }
}

void ReaderAnswerMessageRow::addAnswer(const ChatMessage& message)
{
    layout_->setSpacing(6);
    if (showsTypingIndicator(message) && model_) {
        layout_->addWidget(new AssistantTypingIndicator(model_->services().clock));
    } else {
        MarkdownTheme theme = MarkdownTheme::fromTokens();
        theme.openLink = [onLink = inputs_.onLink](const QUrl& url) {
            if (onLink)
                onLink(url);
        };
        auto* text = new MarkdownText(message.text, TextStyle::body, Weight::regular, Colors::textPrimary(), theme);
        text->setObjectName(QStringLiteral("reader.answer.text"));
        layout_->addWidget(text);
    }
    if (message.citations && !message.citations->isEmpty()) {
        auto* strip = new QScrollArea;
        strip->setFrameShape(QFrame::NoFrame);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(true);
        strip->setObjectName(QStringLiteral("reader.answer.citations"));
        auto* chips = new QWidget;
        auto* row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (const ChatCitation& citation : *message.citations) {
            auto* chip = new CitationChip(citation, std::nullopt);
            auto* button = new SorvelButton(chip->accessibleName(), [](const SorvelButton&) {
                ButtonLook look;
                look.setsFont = false;
                return look;
            });
            button->setContent(chip);
            button->setObjectName(QStringLiteral("reader.answer.citation"));
            connect(button, &QAbstractButton::clicked, this, [onCitation = inputs_.onCitation, citation] {
                if (onCitation)
                    onCitation(citation);
            });
            row->addWidget(button);
        }
        row->addStretch(1);
        strip->setWidget(chips);
        strip->setFixedHeight(chips->sizeHint().height());
        layout_->addWidget(strip);
    }
    if (const auto proposal = assessmentOf(message); proposal && model_) {
        layout_->addWidget(new AssessmentProposalCard({
            .proposal = *proposal,
            .onConfirm = [model = model_, id = message.id, proposal = *proposal](AssessmentProposalCard::Done done) {
                if (model)
                    model->cards().confirmAssessmentProposal(id, proposal, std::move(done));
            },
            .onPickPathway = [model = model_, id = message.id, proposal = *proposal](const QString& pathway,
                                                                                      AssessmentProposalCard::Done done) {
                if (model)
                    model->cards().pickAssessmentPathway(id, proposal, pathway, std::move(done));
            },
        }));
    }
}

} // namespace sorvel

#include "moc_ReaderAnswerMessageRow.cpp"
