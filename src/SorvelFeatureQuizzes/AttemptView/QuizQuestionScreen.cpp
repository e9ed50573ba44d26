#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionScreen.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptFigureView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizOptionRow.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizOptionNote.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsGradingFeedback.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"
#include "moc_QuizQuestionScreen.cpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

// The outcome of a question in a small capsule.
class OutcomeBadge : public QWidget {
public:
    explicit OutcomeBadge(QuizQuestionOutcome outcome, QWidget* parent = nullptr) : QWidget(parent)
    {
        const auto badge = QuizAttemptLooks::outcomeBadge(outcome);
        capsule_ = badge.capsuleColor;
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        auto* title = new ThemedText(badge.label, [] {
            QFont font = Theme::Typography::caption().font();
            font.setBold(true);
            return font;
        }, badge.textColor);
        title->setWrap(false);
        layout->addWidget(title);
        setObjectName(QStringLiteral("quiz.feedback.outcome"));
        setAccessibleName(badge.label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(shape, capsule_.opacity(dark ? 0.16 : 0.12).current());
    }

private:
    ThemeColor capsule_;
};

void add(QWidget* to, QWidget* child) { QuizViews::stackOf(to)->addWidget(child); }

MarkdownText* markdown(const QString& body, TextStyle style, Weight weight, const ThemeColor& color)
{
    return new MarkdownText(body, style, weight, color, MarkdownTheme::fromTokens());
}

QWidget* section(const QString& title, const QString& body)
{
    QWidget* box = QuizViews::stack(6);
    add(box, label(title, TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
    add(box, markdown(body, TextStyle::footnote, Weight::regular, Colors::textSecondary()));
    return box;
}

QString wordsText(qint64 words) { return countedText("Quizzes", "%Ln word", "%Ln words", words); }

} // namespace

QuizQuestionScreen::QuizQuestionScreen(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.model)
{
    setObjectName(QStringLiteral("quiz.questionScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new QuizQuestionHeaderBar(inputs_.model, inputs_.header);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(16, 10, 16, 6);
    headerRow->addWidget(header_);
    layout->addLayout(headerRow);

    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24 + 96);
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(24);
    // As wide as the page allows, so a question with shorter texts does not move the answers.
    addCentredColumn(centre, body, 760);
    centre->setAlignment(body, Qt::AlignTop);
    scroll_ = QuizViews::scrolling(page);
    scroll_->setObjectName(QStringLiteral("quiz.questionScroll"));
    // A long question starting to scroll leaves the centred column where it was.
    overlayScrollBar(scroll_, QStringLiteral("quiz.questionScroll.bar"));
    layout->addWidget(scroll_, 1);
}

QuizQuestionScreen::Key QuizQuestionScreen::keyNow(bool sourceFileRemoved) const
{
    Key key;
    if (!model_)
        return key;
    const auto& state = model_->state();
    key.questionId = state.currentQuestionId;
    key.revealed = model_->navigation().isAnswerLocked(state.currentQuestionId);
    key.phase = state.phase;
    key.sourceFileRemoved = sourceFileRemoved;
    if (key.questionId && key.revealed) {
        key.grading = model_->answers().isGradingQuestionIds().contains(*key.questionId);
        key.gradingError = model_->answers().gradingErrorByQuestionId().contains(*key.questionId)
            ? std::optional<QString>(model_->answers().gradingErrorByQuestionId().value(*key.questionId))
            : std::nullopt;
        key.graded = state.gradeByQuestionId.contains(*key.questionId);
    }
    return key;
}

void QuizQuestionScreen::refresh(bool sourceFileRemoved)
{
    if (!model_)
        return;
    header_->refresh(sourceFileRemoved);
    const Key key = keyNow(sourceFileRemoved);
    if (built_ == key) {
        updateInPlace();
        return;
    }
    const bool scroll = built_ && (built_->questionId != key.questionId || (!built_->revealed && key.revealed));
    rebuild(key);
    if (scroll)
        scrollToTop();
}

void QuizQuestionScreen::scrollToTop()
{
    // After the new column is laid out.
    QMetaObject::invokeMethod(this, [scroll = QPointer(scroll_)] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(0);
    }, Qt::QueuedConnection);
}

void QuizQuestionScreen::rebuild(const Key& key)
{
    const QuizViews::KeepFocus keep(this);
    built_ = key;
    rows_.clear();
    firstRow_ = nullptr;
    editor_ = nullptr;
    wordCount_ = nullptr;
    figures_.clear();
    QuizViews::clear(column_);
    const std::optional<QuizQuestion> question = key.questionId ? model_->question(*key.questionId) : std::nullopt;
    if (!question) {
        auto* empty = label(text("No question selected."), TextStyle::body, Colors::textSecondary());
        empty->setObjectName(QStringLiteral("quiz.question.none"));
        column_->addWidget(empty);
        return;
    }
    QWidget* body = questionBody(*question, key);
    body->setObjectName(QStringLiteral("quiz.question.") + question->id());
    column_->addWidget(body);
    column_->addStretch(1);
    updateInPlace();
}

QWidget* QuizQuestionScreen::questionBody(const QuizQuestion& question, const Key& key)
{
    QWidget* body = QuizViews::stack(16);
    const auto& state = model_->state();
    // Where the answer key comes from.
    const std::optional<QString> origin = question.answerOrigin();
    if (origin == QStringLiteral("source")) {
        add(body, label(text("Answer from source"), TextStyle::footnote, Colors::textSecondary()));
        const auto source = QuizAttemptLooks::sourceAnswer(state.quiz ? state.quiz->fileHash : std::nullopt,
                                                           question.answerEvidencePageIndices(), question.id());
        if (key.sourceFileRemoved) {
            add(body, label(text("The source PDF was deleted."), TextStyle::footnote, Colors::textSecondary()));
        } else if (source && inputs_.header.openSource) {
            auto* open
                = new SorvelButton(text("Source answer · page %1").arg(source->page), SorvelSecondaryButtonStyle{});
            open->setObjectName(QStringLiteral("quiz.question.sourceAnswer"));
            connect(open, &QAbstractButton::clicked, this, [this, request = source->request] {
                if (inputs_.header.openSource)
                    inputs_.header.openSource(request);
            });
            QuizViews::stackOf(body)->addWidget(open, 0, Qt::AlignLeft);
        }
    } else if (origin == QStringLiteral("ai")) {
        add(body, label(text("AI-generated suggested answer"), TextStyle::footnote, Colors::textSecondary()));
    }

    const std::optional<QuizStimulus> stimulus = model_->answers().stimulusForQuestion(question);
    if (stimulus) {
        QWidget* inner = QuizViews::stack(6);
        if (stimulus->title && !stimulus->title->isEmpty())
            add(inner, label(*stimulus->title, TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        if (stimulus->text && !stimulus->text->isEmpty())
            add(inner, markdown(*stimulus->text, TextStyle::footnote, Weight::regular, Colors::textSecondary()));
        auto* panel = QuizViews::filledPanel(inner, Colors::surfaceMuted(), 14, 16);
        panel->setObjectName(QStringLiteral("quiz.question.stimulus"));
        add(body, panel);
    }

    auto* prompt = markdown(question.question(), TextStyle::title2, Weight::semibold, Colors::textPrimary());
    prompt->setObjectName(QStringLiteral("quiz.question.prompt"));
    add(body, prompt);

    if (question.mcqSingle() && question.mcqSingle()->occlusion) {
        auto* masked = new QuizAttemptFigureView(model_, *question.mcqSingle()->occlusion, state.showingAnswer,
                                                 inputs_.imageSource);
        figures_.append(masked);
        add(body, masked);
    }
    QList<QuizFigure> shown = QuizFigure::displayableFigures(stimulus ? stimulus->figures : std::nullopt);
    shown += QuizFigure::displayableFigures(question.figures());
    if (!shown.isEmpty()) {
        QWidget* list = QuizViews::stack(10);
        for (const auto& figure : shown) {
            auto* view = new QuizAttemptFigureView(model_, figure, inputs_.imageSource);
            figures_.append(view);
            add(list, view);
        }
        add(body, list);
    }

    if (question.isLongAnswer()) {
        QWidget* area = QuizViews::stack(10);
        if (key.revealed) {
            add(area, label(text("Your answer"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
            const std::optional<QString> submitted = model_->answers().savedLongAnswer(question.id());
            const bool byPhoto = model_->state().imageAnswerQuestionIds.contains(question.id());
            auto* answer = new ThemedText(
                submitted ? *submitted : byPhoto ? text("Answered with a photo.") : text("No answer submitted."),
                [] { return Theme::Typography::subheadline().font(); }, Colors::textSecondary());
            answer->setObjectName(QStringLiteral("quiz.longAnswer.submitted"));
            add(area, QuizViews::filledPanel(answer, Colors::background(), 14, 16));
        } else {
            editor_ = new QPlainTextEdit;
            editor_->setObjectName(QStringLiteral("quiz.longAnswer.editor"));
            editor_->setPlaceholderText(text("Type your answer here..."));
            editor_->setFont(Theme::Typography::callout().font());
            editor_->setTabChangesFocus(true);
            editor_->setMinimumHeight(200);
            // The field's frame: a bright, thicker border and the surface fill while it has the focus;
            // drawn again in the scheme a switch of appearance brings.
            onThemeChange(editor_, [editor = editor_] {
                editor->setStyleSheet(
                    QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                                   " padding: 10px; selection-background-color: %4; }"
                                   " QPlainTextEdit:focus { background: %5; border: 1.5px solid %4; }")
                        .arg(Colors::background().current().name(QColor::HexArgb),
                             Colors::textPrimary().current().name(QColor::HexArgb),
                             Colors::border().current().name(QColor::HexArgb),
                             Colors::accentBright().current().name(QColor::HexArgb),
                             Colors::surface().current().name(QColor::HexArgb)));
            });
            editor_->setAccessibleName(text("Your answer"));
            editor_->setPlainText(state.longAnswerText);
            connect(editor_, &QPlainTextEdit::textChanged, this, [this, editor = editor_] {
                if (model_ && editor == editor_)
                    model_->setLongAnswerText(editor->toPlainText());
            });
            add(area, editor_);
            auto* counts = new QWidget;
            auto* countRow = new QHBoxLayout(counts);
            countRow->setContentsMargins(4, 0, 4, 0);
            countRow->addStretch(1);
            wordCount_ = label(wordsText(QuizAttemptLooks::wordCount(state.longAnswerText)), TextStyle::caption,
                               Colors::textSecondary());
            wordCount_->setObjectName(QStringLiteral("quiz.longAnswer.wordCount"));
            wordCount_->setWrap(false);
            countRow->addWidget(wordCount_);
            add(area, counts);
        }
        add(body, area);
    } else if (const auto options = question.options()) {
        QWidget* list = QuizViews::stack(10);
        const bool isMultiple = question.mcqMultiple() != nullptr;
        for (const QString& option : model_->answers().shuffledOptions(question)) {
            if (rows_.contains(option))
                continue;
            auto* row = new QuizOptionRow(option, isMultiple, model_->answers().optionVisualState(option, question));
            row->setObjectName(QStringLiteral("quiz.option.") + question.id() + QLatin1Char('.') + option);
            connect(row, &QAbstractButton::clicked, this, [this, option, isMultiple] {
                if (!model_)
                    return;
                if (isMultiple)
                    model_->answers().toggleOption(option);
                else
                    model_->answers().selectOption(option);
            });
            connect(row, &QuizOptionRow::eliminationToggled, this, [this, option] {
                if (model_)
                    model_->answers().toggleOptionElimination(option);
            });
            rows_.insert(option, row);
            if (!firstRow_)
                firstRow_ = row;
            add(list, row);
            if (const auto note = model_->answers().optionNote(option, question)) {
                auto* view = new QuizOptionReasonNote(*note);
                view->setObjectName(QStringLiteral("quiz.option.note.") + option);
                add(list, view);
            }
        }
        if (!key.revealed) {
            auto* hint
                = label(text("Right-click an option to eliminate it."), TextStyle::caption2, Colors::textTertiary());
            hint->setObjectName(QStringLiteral("quiz.option.eliminateHint"));
            add(list, hint);
        }
        add(body, list);
    }
    rowsQuestionId_ = question.id();

    if (key.revealed) {
        auto* panel = QuizViews::filledPanel(feedback(question), Colors::surfaceMuted(), 14, 16);
        panel->setObjectName(QStringLiteral("quiz.feedback"));
        add(body, panel);
    }
    return body;
}

QWidget* QuizQuestionScreen::feedback(const QuizQuestion& question)
{
    QWidget* box = QuizViews::stack(16);
    QuizViews::stackOf(box)->addWidget(new OutcomeBadge(model_->answers().questionOutcome(question.id())), 0,
                                                        Qt::AlignLeft);
    if (!question.isLongAnswer()) {
        const auto* single = question.mcqSingle();
        const auto* multiple = question.mcqMultiple();
        const std::optional<QString> reason = single ? single->reason : multiple ? multiple->reason : std::nullopt;
        if (reason && !reason->isEmpty())
            add(box, section(text("Explanation"), *reason));
        return box;
    }
    if (model_->answers().isGradingQuestionIds().contains(question.id())) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("quiz.feedback.grading"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        line->addWidget(label(text("Grading in the background..."), TextStyle::footnote, Colors::textSecondary()), 1);
        add(box, row);
    } else if (model_->answers().gradingErrorByQuestionId().contains(question.id())) {
        auto* error = label(model_->answers().gradingErrorByQuestionId().value(question.id()), TextStyle::footnote,
                            Colors::destructive());
        error->setObjectName(QStringLiteral("quiz.feedback.gradingError"));
        add(box, error);
    } else if (const auto grade = model_->answers().savedGrade(question.id())) {
        add(box, new QuizResultsGradingFeedback(*grade));
    }
    const std::optional<QString> model = question.modelAnswer();
    if (model && !model->isEmpty())
        add(box, section(text("Model answer"), *model));
    return box;
}

QWidget* QuizQuestionScreen::answerControl() const
{
    if (built_ && built_->revealed)
        return nullptr;
    if (editor_)
        return editor_;
    return firstRow_;
}

void QuizQuestionScreen::updateInPlace()
{
    if (!model_)
        return;
    const auto& state = model_->state();
    const bool free = !state.isAnswerInFlight;
    if (const auto question = model_->question(rowsQuestionId_)) {
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
            it.value()->setState(model_->answers().optionVisualState(it.key(), *question));
            it.value()->setEnabled(free);
        }
    }
    if (editor_) {
        if (editor_->toPlainText() != state.longAnswerText) {
            const QSignalBlocker quiet(editor_);
            editor_->setPlainText(state.longAnswerText);
        }
        editor_->setReadOnly(!free);
    }
    if (wordCount_)
        wordCount_->setText(wordsText(QuizAttemptLooks::wordCount(state.longAnswerText)));
    for (auto* figure : std::as_const(figures_)) {
        figure->setRevealed(state.showingAnswer);
        figure->refresh();
    }
}

} // namespace sorvel

