/*
 * Turns a completed attempt into a keyed column of cards. setCompletion puts the questions in
 * order, pairs them with their answer records, compares the result with shown_ and passes the rows
 * to cards_, whose callback builds a card through answerCard. answerCard and optionRow read
 * completion_, so it has to be replaced before the rows are set. The static helpers work from
 * their arguments alone and hold the rules for order, notes, outlines and blank answers.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsAnswers.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptOrder.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsGradingFeedback.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

// An option's card: tinted and outlined by whether it is correct or was chosen.
class OptionCard : public QWidget {
public:
    OptionCard(ThemeColor fill, ThemeColor outline) : fill_(std::move(fill)), outline_(std::move(outline)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The outline is one pixel wide and centred on the path, so the path is pulled in by half
        // a pixel to keep the stroke inside the widget: at a width of 100 it runs from 0.5 to 99.5
        // and the stroke covers 0 to 100.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(path, fill_.current());
        painter.setPen(QPen(outline_.current(), 1));
        painter.drawPath(path);
    }

private:
    ThemeColor fill_;
    ThemeColor outline_;
};

// The occlusion figure at its own aspect ratio, with the assessed regions outlined over it.
class OcclusionFigure : public QWidget {
public:
    // Takes the figure over as a child, so it is deleted with this widget. The masks named as
    // targets are picked out once here, in the occlusion's own mask order, and the others get no
    // outline.
    OcclusionFigure(QWidget* figure, QuizOcclusion occlusion) : occlusion_(std::move(occlusion))
    {
        figure->setParent(this);
        figure_ = figure;
        const QSet<QString> targets = occlusion_.targetMaskIds();
        for (const QuizOcclusion::Mask& mask : occlusion_.masks)
            if (targets.contains(mask.id))
                targets_.append(mask);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // A height of zero counts as 1, so this never divides by zero. A figure of 800 by 400 gives 2,
    // and a widget 400 wide then asks for a height of 200. A width of zero gives an aspect of 0,
    // which heightForWidth answers with 0 instead of dividing by it.
    double aspect() const { return double(occlusion_.figure.width) / double(std::max<qint64>(occlusion_.figure.height, 1)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return aspect() > 0 ? int(width / aspect()) : 0; }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    // The figure fills the whole widget, so the size that outline() scales the masks by is also
    // the size the figure is given.
    void resizeEvent(QResizeEvent*) override { figure_->setGeometry(rect()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::Annotations::marker().current(), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        for (const QuizOcclusion::Mask& mask : targets_)
            painter.drawRect(QuizResultsAnswers::outline(mask, QSizeF(size())));
    }

private:
    QuizOcclusion occlusion_;
    QList<QuizOcclusion::Mask> targets_;
    QWidget* figure_;
};

// Gives the widget a vertical layout without margins, so the spacing passed in is the only gap the
// layout adds. The widget owns the layout.
QVBoxLayout* columnOf(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

QuizResultsAnswers::QuizResultsAnswers(QuizCompletionResults completion, std::shared_ptr<QuizzesRepository> repository,
                                       QString setId, QuizImageSource imageSource, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), setId_(std::move(setId)), imageSource_(std::move(imageSource))
{
    setObjectName(QStringLiteral("quiz.results.answers"));
    cards_ = new SorvelKeyedBox;
    cards_->setSpacing(24);
    columnOf(this, 0)->addWidget(cards_);
    // Comes last because setCompletion hands its rows to cards_, which must exist by then.
    setCompletion(std::move(completion));
}

void QuizResultsAnswers::setCompletion(QuizCompletionResults completion)
{
    // An equal result is skipped only while cards are shown. With none, the work is done anyway,
    // so the first call goes through even if its result equals the default completion_.
    if (!shown_.isEmpty() && completion == completion_)
        return;
    // Must precede setRows below: answerCard looks up the group, the excerpt and the option order
    // in completion_, and `quiz` refers to this member and not to the argument.
    completion_ = std::move(completion);
    const Quiz& quiz = completion_.quiz;
    QList<QString> keys;
    QList<CardInputs> cards;
    const QList<QuizQuestion> ordered = orderedQuestions(completion_);
    for (qsizetype position = 0; position < ordered.size(); ++position) {
        const QuizQuestion& question = ordered.at(position);
        const auto record = std::find_if(completion_.answers.cbegin(), completion_.answers.cend(),
                                         [&question](const auto& answer) { return answer.questionId == question.id(); });
        // The question is skipped but its position is still used up, so a card keeps the
        // question's number in the whole attempt. If the second of three questions has no record,
        // the cards are numbered 1 and 3.
        if (record == completion_.answers.cend())
            continue;
        CardInputs inputs{.position = position, .question = question, .record = *record};
        // The group, and the stimulus after it, are copied into the inputs so that the comparison
        // below sees them: edited instructions or a changed excerpt makes the card anew even when
        // the question and the answer are the same.
        if (const auto groupId = question.groupId(); groupId && quiz.questionGroups)
            for (const QuizQuestionGroup& group : *quiz.questionGroups)
                if (group.id == *groupId)
                    inputs.group = group;
        if (const auto stimulusId = question.stimulusId(); stimulusId && quiz.stimuli)
            for (const QuizStimulus& stimulus : *quiz.stimuli)
                if (stimulus.id == *stimulusId)
                    inputs.stimulus = stimulus;
        keys.append(question.id());
        cards.append(std::move(inputs));
    }
    // A card that shows the same stays whole (its figures and photo with it, nothing fetched
    // again); a card whose question or answer changed is made again in its place.
    const QList<CardInputs> before = std::exchange(shown_, cards);
    // Read before setRows replaces the keys, so that beforeKeys and `before` describe the same
    // earlier rows and one index fits both.
    const QList<QString> beforeKeys = cards_->keys();
    // The callbacks hold copies of the lists, so they do not depend on the locals of this call.
    cards_->setRows(
        keys,
        [this, cards](qsizetype index) {
            const CardInputs& card = cards.at(index);
            return answerCard(card.position, card.question, card.record);
        },
        [cards, keys, before, beforeKeys](QWidget*, qsizetype index) {
            // The earlier row is found by question id, not by index, so a question that moved is
            // still matched with its old inputs. Position is one of the compared inputs: a
            // question that goes from third to fourth place is made again, because its number
            // label would otherwise stay at 3. The size check guards the index into `before`.
            const qsizetype was = beforeKeys.indexOf(keys.at(index));
            return was >= 0 && was < before.size() && before.at(was) == cards.at(index);
        });
}

QList<QString> QuizResultsAnswers::shownOptions(const QuizCompletionResults& completion, const QuizQuestion& question)
{
    const QuizAttemptCursor& cursor = completion.attempt.cursor;
    // Trimmed first, so an id made up of blanks counts as no session and turns the shuffle off
    // below.
    const QString session = cursor.sessionId ? cursor.sessionId->trimmed() : QString();
    // As an attempt reopened from the server does, a cursor that says nothing means shuffled;
    // without its session the shuffle cannot be told again, and the stored order is the one left.
    return QuizAttemptOrder::optionOrder(question.options().value_or(QList<QString>{}), session, question.id(),
                                         !session.isEmpty() && cursor.shuffleAnswers.value_or(true));
}

// Works in two passes: first the questions the cursor names, in its order, then the remaining ones
// in quiz order. With questions A, B, C and the order C, X, A the result is C, A, B; X matches no
// question and is passed over. Without an order the quiz order stands, and a quiz without
// questions gives an empty list.
QList<QuizQuestion> QuizResultsAnswers::orderedQuestions(const QuizCompletionResults& completion)
{
    const QList<QuizQuestion> questions = completion.quiz.questions.value_or(QList<QuizQuestion>{});
    const QList<QString> order = completion.attempt.cursor.questionOrderIds.value_or(QList<QString>{});
    QList<QuizQuestion> ordered;
    for (const QString& id : order) {
        const auto match = std::find_if(questions.cbegin(), questions.cend(), [&id](const auto& q) { return q.id() == id; });
        if (match != questions.cend())
            ordered.append(*match);
    }
    const QSet<QString> named(order.cbegin(), order.cend());
    for (const QuizQuestion& question : questions)
        if (!named.contains(question.id()))
            ordered.append(question);
    return ordered;
}

// Verdict and tone answer different questions. The verdict depends on correctness alone, while the
// tone also takes in the choice: a wrong option the learner left alone still says why it is wrong,
// but in the neutral colour.
std::optional<QuizOptionNote> QuizResultsAnswers::optionNote(const QuizQuestion& question, const QString& option,
                                                             bool chosen, bool correct)
{
    const std::optional<QString> reason = question.optionText(option);
    if (!reason)
        return std::nullopt;
    // Correct is tested first, so a correct option is green whether or not it was chosen.
    const QuizOptionNote::Tone tone = correct ? QuizOptionNote::Tone::success
        : chosen                              ? QuizOptionNote::Tone::danger
                                              : QuizOptionNote::Tone::neutral;
    return QuizOptionNote{correct ? QuizOptionNote::Verdict::right : QuizOptionNote::Verdict::wrong, tone, *reason};
}

// The mask's values are fractions of the figure. With x 0.25, y 0.5, w 0.5 and h 0.25 on a figure
// drawn 400 by 200, the outline starts at (100, 100) and is 200 wide and 50 high.
QRectF QuizResultsAnswers::outline(const QuizOcclusion::Mask& mask, QSizeF drawn)
{
    return QRectF(drawn.width() * mask.x, drawn.height() * mask.y, drawn.width() * mask.w, drawn.height() * mask.h);
}

// A value that is neither text nor options leaves `shown` empty and so reads as blank, as does an
// empty list of options. Text made of spaces is not empty and is shown as it stands.
QString QuizResultsAnswers::longAnswerText(const QuizAttemptUserAnswer& answer)
{
    QString shown;
    if (const auto* typed = std::get_if<QuizAttemptUserAnswer::Text>(&answer.value))
        shown = typed->text;
    else if (const auto* options = std::get_if<QuizAttemptUserAnswer::Options>(&answer.value))
        shown = options->ids.join(QLatin1Char('\n'));
    return shown.isEmpty() ? text("(blank)") : shown;
}

QWidget* QuizResultsAnswers::figure(const QuizFigure& figure)
{
    return new QuizResultsFigure(figure, repository_, setId_, imageSource_);
}

QWidget* QuizResultsAnswers::labeledText(const QString& title, const QString& body)
{
    auto* block = new QWidget;
    auto* column = columnOf(block, 6);
    column->addWidget(label(title, TextStyle::footnote, Colors::accentText(), Weight::semibold));
    column->addWidget(new MarkdownText(body, TextStyle::footnote, Weight::regular, Colors::textPrimary(),
                                       MarkdownTheme::fromTokens()));
    return block;
}

// Builds the card from top to bottom; a part with nothing to show adds no widget, so the column's
// spacing leaves no empty gap for it. Group and stimulus are looked up in completion_ by the
// question's ids, and an id that matches nothing drops that part. The widgets are created without
// a parent and get one when the layout takes them.
QWidget* QuizResultsAnswers::answerCard(qsizetype position, const QuizQuestion& question,
                                        const QuizAttemptAnswerRecord& record)
{
    const MarkdownTheme theme = MarkdownTheme::fromTokens();
    const Quiz& quiz = completion_.quiz;
    auto* body = new QWidget;
    auto* column = columnOf(body, 16);

    if (const auto groupId = question.groupId(); groupId && quiz.questionGroups) {
        const auto group = std::find_if(quiz.questionGroups->cbegin(), quiz.questionGroups->cend(),
                                        [&groupId](const auto& g) { return g.id == *groupId; });
        if (group != quiz.questionGroups->cend() && group->instructions && !group->instructions->isEmpty())
            column->addWidget(new MarkdownText(*group->instructions, TextStyle::footnote, Weight::regular,
                                               Colors::textSecondary(), theme));
    }
    if (const auto stimulusId = question.stimulusId(); stimulusId && quiz.stimuli) {
        const auto stimulus = std::find_if(quiz.stimuli->cbegin(), quiz.stimuli->cend(),
                                           [&stimulusId](const auto& s) { return s.id == *stimulusId; });
        if (stimulus != quiz.stimuli->cend()) {
            // A matched excerpt has a heading even without a title or text, with "Excerpt"
            // standing in for a missing title.
            column->addWidget(label(stimulus->title.value_or(text("Excerpt")), TextStyle::subheadline, Colors::textPrimary(),
                                    Weight::semibold));
            if (stimulus->text)
                column->addWidget(new MarkdownText(*stimulus->text, TextStyle::footnote, Weight::regular,
                                                   Colors::textSecondary(), theme));
            for (const QuizFigure& shown : QuizFigure::displayableFigures(stimulus->figures))
                column->addWidget(figure(shown));
        }
    }
    // This is the question's own number from its source and is independent of the position shown
    // in the header.
    if (const auto number = question.questionNum())
        column->addWidget(label(text("Source exam question %1").arg(*number), TextStyle::caption, Colors::accentText()));

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    // Positions count from zero, so position 0 reads "1.".
    auto* numberLabel = label(text("%1.").arg(position + 1), TextStyle::headline, Colors::textPrimary(), Weight::semibold);
    numberLabel->setObjectName(QStringLiteral("quiz.results.number"));
    // Aligned to the top so the number stays level with the first line when the question wraps;
    // the question takes the remaining width through its stretch of 1.
    header->addWidget(numberLabel, 0, Qt::AlignTop);
    header->addWidget(new MarkdownText(question.question(), TextStyle::headline, Weight::semibold,
                                       Colors::textPrimary(), theme), 1);
    column->addLayout(header);

    for (const QuizFigure& shown : QuizFigure::displayableFigures(question.figures()))
        column->addWidget(figure(shown));
    if (const auto occlusion = question.occlusion()) {
        // The occlusion describes its picture in its own type, so it is copied into a QuizFigure
        // to be built by the same figure() as the others. The hash serves as the image id too.
        QuizFigure picture;
        picture.imageId = occlusion->figure.hash;
        picture.hash = occlusion->figure.hash;
        picture.alt = occlusion->figure.alt;
        picture.width = occlusion->figure.width;
        picture.height = occlusion->figure.height;
        auto* shown = new OcclusionFigure(figure(picture), *occlusion);
        shown->setObjectName(QStringLiteral("quiz.results.occlusion"));
        column->addWidget(shown);
    }

    if (!question.isLongAnswer()) {
        // Relies on a question that is neither long-answer nor single choice being multiple
        // choice, since mcqMultiple() is dereferenced without a test; another kind of question
        // would need a branch ahead of this. The single correct answer is wrapped in a list so
        // that optionRow has one form to check.
        const QList<QString> correct = question.mcqSingle() ? QList<QString>{question.mcqSingle()->correctAnswer}
                                                            : question.mcqMultiple()->correctAnswers;
        auto* options = new QWidget;
        auto* optionColumn = columnOf(options, 10);
        for (const QString& option : shownOptions(completion_, question))
            optionColumn->addWidget(optionRow(option, record, correct, question));
        column->addWidget(options);
        const std::optional<QString> reason = question.mcqSingle() ? question.mcqSingle()->reason : question.mcqMultiple()->reason;
        if (reason)
            column->addWidget(labeledText(text("Reason"), *reason));
    } else {
        // A photographed answer takes the place of the typed text: the card shows the photo and
        // what was read from it, and longAnswerText is used only without a photo.
        if (const QuizAttemptImageAnswerSource* photo = record.answerSource.imageSource()) {
            column->addWidget(label(text("Photo answer"), TextStyle::footnote, Colors::accentText(), Weight::semibold));
            if (photo->imageUrl) {
                // Strict parsing makes a malformed address invalid, and then no image widget is
                // added; the heading and any interpreted text still appear.
                const QUrl url(*photo->imageUrl, QUrl::StrictMode);
                if (url.isValid()) {
                    auto* image = new QuizRemoteImage(imageSource_, text("Photo preview unavailable"));
                    image->setObjectName(QStringLiteral("quiz.results.photo"));
                    image->setAccessibleName(text("Submitted written answer"));
                    image->setUrl(url);
                    column->addWidget(image);
                }
            }
            if (photo->interpretedAnswer)
                column->addWidget(labeledText(text("Interpreted from image"), *photo->interpretedAnswer));
        } else {
            column->addWidget(labeledText(text("Your answer"), longAnswerText(record.userAnswer)));
        }
        // The grade and the model answer follow both kinds of long answer, and each is left out
        // when absent.
        if (record.grading)
            column->addWidget(new QuizResultsGradingFeedback(*record.grading));
        if (const auto model = question.modelAnswer())
            column->addWidget(labeledText(text("Model answer"), *model));
    }
    auto* card = sorvelPanel(body, 24);
    card->setObjectName(QStringLiteral("quiz.results.card.") + question.id());
    return card;
}

QWidget* QuizResultsAnswers::optionRow(const QString& option, const QuizAttemptAnswerRecord& record,
                                       const QList<QString>& correctAnswers, const QuizQuestion& question)
{
    // Options are identified by their value, so the answer and the correct list must hold exactly
    // the same strings as the option. With B correct and A chosen, A is red and marked incorrect,
    // B is green and marked correct, and C stays plain.
    const bool chosen = record.userAnswer.answerValues().contains(option);
    const bool correct = correctAnswers.contains(option);
    const ThemeColor fill = correct ? Colors::success().opacity(0.12)
        : chosen                    ? Colors::destructive().opacity(0.1)
                                    : Colors::surface();
    const ThemeColor outline = correct ? Colors::success().opacity(0.6)
        : chosen                       ? Colors::destructive().opacity(0.6)
                                       : Colors::border();
    auto* card = new OptionCard(fill, outline);
    card->setObjectName(QStringLiteral("quiz.results.option"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 16, 16, 16);
    cardColumn->setSpacing(6);
    cardColumn->addWidget(new MarkdownText(option, TextStyle::body, Weight::regular, Colors::textPrimary(),
                                           MarkdownTheme::fromTokens()));
    auto* marks = new QHBoxLayout;
    marks->setSpacing(10);
    // Added apart from the verdict, because a correct option has the same colours whether chosen
    // or not; this caption is what shows the learner picked it.
    if (chosen)
        marks->addWidget(label(text("Your answer"), TextStyle::caption, Colors::textPrimary()));
    const auto mark = [&marks](const QString& title, const QString& symbol, const ThemeColor& color) {
        marks->addWidget(new SymbolView(symbol, [] { return Theme::Typography::caption().font(); }, color));
        marks->addWidget(label(title, TextStyle::caption, color));
    };
    if (correct)
        mark(text("Correct"), QStringLiteral("checkmark.circle"), Colors::success());
    else if (chosen)
        mark(text("Incorrect"), QStringLiteral("xmark.circle"), Colors::destructive());
    // The stretch keeps the marks together at the leading edge. An option that is neither chosen
    // nor correct has a row holding just the stretch.
    marks->addStretch(1);
    cardColumn->addLayout(marks);

    auto* row = new QWidget;
    // No spacing between card and note, so the note sits directly under its card. It is added for
    // every option and has no height when optionNote returns nothing.
    auto* column = columnOf(row, 0);
    column->addWidget(card);
    column->addWidget(new QuizOptionReasonNote(optionNote(question, option, chosen, correct)));
    return row;
}

} // namespace sorvel

#include "moc_QuizResultsAnswers.cpp"
