/*
 * Draws one chat message and reads excerpt prompts back into page, selection and instruction. The
 * constructor lays out the parts in a fixed order and ends in render, which sets them all from the
 * stored message; setMessage stores a new value and renders again. The typing indicator, markdown
 * view and assessment card are made at first need inside hidden placeholders and then reused. The
 * static parsing methods share one marker search and need no row.
 */
#include "SorvelFeatureChat/ReaderAnswer/ReaderAnswerMessageRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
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

// These four characters must stand together in this order: colon, line feed, opening quotation
// mark, ellipsis. A text without them is shown as an ordinary question.
const QString quoteOpening = QStringLiteral(":\n\u201C\u2026");

// Gives nothing both when the message has no readable payload and when the payload is of another
// kind, so callers need one check.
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

// Each search starts behind the marker found before it, so the markers come out in order. For "On
// (p. 3):", a line feed, "“…a [[bc]] d…”", two line feeds and "Why?", the result is opening 9,
// start 15, end 19 and blank 25. A missing blank line is no failure: blank stays -1 and the
// excerpt has no instruction.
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
    // Both markers are two characters long: with start 15 and end 19 this takes two characters
    // from 17, the "bc" between them.
    excerpt.selection = text.mid(marks->start + 2, marks->end - marks->start - 2);
    static const QRegularExpression pagePattern(QStringLiteral("\\(p\\. \\d+\\)"));
    // Only the heading before the quote is searched, so a "(p. 5)" inside the selection or the
    // instruction is not taken for the page.
    const QRegularExpressionMatch page = pagePattern.match(text.left(marks->opening));
    if (page.hasMatch()) {
        QString digits;
        // The match is the whole "(p. 12)"; keeping its digits gives "12". A number too large for
        // qint64 leaves the page empty, and the excerpt is still returned.
        for (const QChar c : page.captured(0))
            if (c.isDigit())
                digits += c;
        bool ok = false;
        const qint64 number = digits.toLongLong(&ok);
        if (ok)
            excerpt.page = number;
    }
    if (marks->blank >= 0) {
        // An instruction of nothing but white space counts as none.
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
    // The result can be read unchecked: parseExcerptPrompt gives nothing only when excerptMarks
    // does, and that has just succeeded on the same text.
    ExcerptDraft draft{.excerpt = *parseExcerptPrompt(text)};
    // The instruction is returned on its own and untrimmed, so the trimmed copy in the excerpt is
    // removed.
    draft.excerpt.question.reset();
    // With blank at 25 the quote is the first 25 characters and the instruction starts at 27; the
    // two line feeds between belong to neither.
    draft.quote = marks->blank < 0 ? text : text.left(marks->blank);
    if (marks->blank >= 0)
        draft.instruction = text.mid(marks->blank + 2);
    return draft;
}

bool ReaderAnswerMessageRow::showsTypingIndicator(const ChatMessage& message)
{
    // pending may be unset, which counts as not pending.
    if (message.pending != true)
        return false;
    // While an answer streams, a lone ellipsis counts as its text; without streaming it stands for
    // an answer that has not begun.
    return text::trimmed(message.text).isEmpty() || (message.streaming != true && message.text == QStringLiteral("\u2026"));
}

QString ReaderAnswerMessageRow::excerptCaption(const ReaderAskedExcerpt& excerpt)
{
    return excerpt.page ? chatTr("Page %1").arg(*excerpt.page) : chatTr("Selection");
}

namespace {

// An empty place in the row's column for a part made when first needed, so each part stands in
// the row's order whenever it comes.
QWidget* placeIn(QVBoxLayout* column)
{
    auto* holder = new QWidget;
    auto* inside = new QVBoxLayout(holder);
    inside->setContentsMargins(0, 0, 0, 0);
    // A hidden widget takes neither room nor spacing in the column, so an unused place leaves no
    // gap.
    holder->hide();
    column->addWidget(holder);
    return holder;
}

// Puts `part` in `holder` once and shows the holder with it.
void showIn(QWidget* holder, QWidget* part)
{
    // The index check lets each render pass the same part again without adding it twice. A null
    // part hides the holder but leaves an earlier part inside, ready to be shown again.
    if (part && holder->layout()->indexOf(part) < 0)
        holder->layout()->addWidget(part);
    holder->setVisible(part != nullptr);
}

} // namespace

ReaderAnswerMessageRow::ReaderAnswerMessageRow(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.viewModel)
{
    setObjectName(QStringLiteral("reader.answer.row.") + inputs_.message.id);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Every part in the row's order, made once (or when first needed) and set by `render`.
    quotePlace_ = placeIn(layout_);
    // The quote keyed by the excerpt it quotes.
    quote_ = new SorvelKeyedSlot;
    quotePlace_->layout()->addWidget(quote_);
    bubble_ = new ChatPanel(std::optional(Colors::accentTint()), std::nullopt, 14);
    bubble_->setObjectName(QStringLiteral("reader.answer.bubble"));
    auto* inside = new QVBoxLayout(bubble_);
    inside->setContentsMargins(10, 8, 10, 8);
    question_ = chatText(QString(), TextStyle::subheadline, Weight::regular, Colors::textPrimary());
    inside->addWidget(question_);
    layout_->addWidget(bubble_);
    retry_ = new SorvelButton(chatTr("Failed to send. Retry"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption2;
        look.weight = Weight::regular;
        look.labelColor = Colors::dangerText();
        return look;
    });
    retry_->setSymbol(QStringLiteral("exclamationmark.circle.fill"));
    retry_->setObjectName(QStringLiteral("reader.answer.retry"));
    // The id is read at the click, and model_ turns null by itself once the view model is
    // destroyed.
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->retryFailedMessage(inputs_.message.id);
    });
    layout_->addWidget(retry_, 0, Qt::AlignRight);
    typingPlace_ = placeIn(layout_);
    textPlace_ = placeIn(layout_);
    citations_ = new QScrollArea;
    citations_->setFrameShape(QFrame::NoFrame);
    citations_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    citations_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    citations_->setWidgetResizable(true);
    citations_->setObjectName(QStringLiteral("reader.answer.citations"));
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    // The chips by what they cite: a new value leaves the chip the keyboard is on as it is.
    chips_ = new SorvelKeyedBox(Qt::Horizontal);
    chips_->setSpacing(6);
    row->addWidget(chips_);
    // The stretch takes the spare width, so a few chips stay at their own size on the left.
    row->addStretch(1);
    citations_->setWidget(chips);
    layout_->addWidget(citations_);
    assessmentPlace_ = placeIn(layout_);
    render();
}

// An equal value is skipped, so a refresh of the whole list redraws only the rows whose message
// changed.
void ReaderAnswerMessageRow::setMessage(const ChatMessage& message)
{
    if (message == inputs_.message)
        return;
    inputs_.message = message;
    render();
}

// Sets each part on every run, also the ones to hide, so any state can follow any other: typing
// then text, or a failed question then a sent one.
void ReaderAnswerMessageRow::render()
{
    const ChatMessage& message = inputs_.message;
    const bool question = message.role == ChatRole::user;
    // A system message counts as an answer only when it carries an assessment proposal; any other
    // one shows no part at all.
    const bool answer = message.role == ChatRole::assistant || (message.role == ChatRole::system && assessmentOf(message));
    layout_->setSpacing(question ? 4 : 6);

    // An excerpt question goes to the quote and any other to the bubble, never to both.
    const std::optional<ReaderAskedExcerpt> excerpt = question ? parseExcerptPrompt(message.text) : std::nullopt;
    ExcerptQuote::showIn(quote_, excerpt, QStringLiteral("reader.answer.quote"));
    quotePlace_->setVisible(excerpt.has_value());
    question_->setText(question && !excerpt ? message.text : QString());
    bubble_->setVisible(question && !excerpt);
    retry_->setVisible(question && message.failed == true);

    // The indicator takes its clock from the view model, so without one a pending answer falls
    // through to the markdown view.
    const bool typing = answer && showsTypingIndicator(message) && model_;
    if (typing && !typing_)
        typing_ = new AssistantTypingIndicator(model_->services().clock);
    showIn(typingPlace_, typing ? typing_.data() : nullptr);
    // A streaming answer only changes its text: the markdown view takes it as it is.
    if (answer && !typing && !markdown_) {
        MarkdownTheme theme = MarkdownTheme::fromTokens();
        // Inputs leaves onLink empty by default; a link then does nothing.
        theme.openLink = [onLink = inputs_.onLink](const QUrl& url) {
            if (onLink)
                onLink(url);
        };
        markdown_ = new MarkdownText(message.text, TextStyle::body, Weight::regular, Colors::textPrimary(), theme);
        markdown_->setObjectName(QStringLiteral("reader.answer.text"));
    } else if (answer && !typing) {
        markdown_->setText(message.text);
    }
    showIn(textPlace_, answer && !typing ? markdown_.data() : nullptr);

    const QList<ChatCitation> citations = answer ? message.citations.value_or(QList<ChatCitation>()) : QList<ChatCitation>();
    // Shown before its chips change, so the keyboard of a chip that goes can pass to a new one.
    if (!citations.isEmpty())
        citations_->show();
    // The last function only compares: a chip and its click handler are built for one citation, so
    // a chip is not given another one in place.
    chips_->setRows(
        citations, SorvelKeyedPiece::numberingRepeats(citationKey),
        [this](const ChatCitation& citation) {
            auto* chip = new CitationButton(citation, std::nullopt, [onCitation = inputs_.onCitation, citation] {
                if (onCitation)
                    onCitation(citation);
            });
            chip->setObjectName(QStringLiteral("reader.answer.citation"));
            return chip;
        },
        [](CitationButton& chip, const ChatCitation& citation) { return chip.citation() == citation; });
    citations_->setVisible(!citations.isEmpty());
    // As tall as its chips: read from them, since the strip's layout takes a new chip only a turn later.
    int height = 0;
    for (const QWidget* chip : chips_->rows())
        height = std::max(height, chip->sizeHint().height());
    // With chips 24 and 28 high the strip becomes 28. Without chips the height stays 0 and the
    // last fixed height is kept, as the strip is hidden then.
    if (height > 0)
        citations_->setFixedHeight(height);

    // Both of the card's actions go through the view model, so no proposal is shown without one.
    const std::optional<ChatUiAssessmentProposal> proposal = answer && model_ ? assessmentOf(message) : std::nullopt;
    if (proposal && !assessmentCard_) {
        // Reads the proposal when a button is used, not when the card is made, so an action works
        // on the newest value of the message. The empty proposal covers a message that no longer
        // carries one.
        const auto current = [this] { return assessmentOf(inputs_.message).value_or(ChatUiAssessmentProposal{}); };
        assessmentCard_ = new AssessmentProposalCard({
            .proposal = *proposal,
            .onConfirm = [this, current](AssessmentProposalCard::Done done) {
                if (model_)
                    model_->cards().confirmAssessmentProposal(inputs_.message.id, current(), std::move(done));
            },
            .onPickPathway = [this, current](const QString& pathway, AssessmentProposalCard::Done done) {
                if (model_)
                    model_->cards().pickAssessmentPathway(inputs_.message.id, current(), pathway, std::move(done));
            },
        });
    } else if (proposal) {
        assessmentCard_->setProposal(*proposal);
    }
    showIn(assessmentPlace_, proposal ? assessmentCard_.data() : nullptr);
}

} // namespace sorvel

#include "moc_ReaderAnswerMessageRow.cpp"
