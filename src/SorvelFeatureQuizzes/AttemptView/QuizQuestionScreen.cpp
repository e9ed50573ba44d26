#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionScreen.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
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
#include <QTextCursor>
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
    OutcomeBadge()
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        title_ = new ThemedText(QString(), [] {
            QFont font = Theme::Typography::caption().font();
            font.setBold(true);
            return font;
        }, Colors::textSecondary());
        title_->setWrap(false);
        layout->addWidget(title_);
        setObjectName(QStringLiteral("quiz.feedback.outcome"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setOutcome(QuizQuestionOutcome outcome)
    {
        const auto badge = QuizAttemptLooks::outcomeBadge(outcome);
        capsule_ = badge.capsuleColor;
        title_->setText(badge.label);
        title_->setColor(badge.textColor);
        setAccessibleName(badge.label);
        update();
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
    ThemedText* title_;
    ThemeColor capsule_ = Colors::textTertiary();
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
    scroll_->viewport()->installEventFilter(this);
    page->installEventFilter(this);
}

bool QuizQuestionScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The page laid out anew (another width, a figure's image come, the window's height): the
    // figures are fitted once its parts stand where they go.
    if ((watched == scroll_->viewport() || watched == scroll_->widget()) && event->type() == QEvent::Resize
        && !std::exchange(fitting_, true))
        QMetaObject::invokeMethod(this, [this] {
            fitting_ = false;
            fitFiguresToPage();
        }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// A question with a figure opens with its prompt, the figure (the marked box in it) and its first
// answer in view together: the keyboard landing on that answer then scrolls nothing away. A short
// page draws the figure smaller, never below a size that still reads. Once the answer is shown,
// its verdict counts as the last answer does, so the page shows it with the answers.
void QuizQuestionScreen::fitFiguresToPage()
{
    QWidget* page = scroll_->widget();
    if (!page || !firstRow_ || figures_.isEmpty())
        return;
    constexpr int smallest = 160;
    // The footer's buttons stand below the page, not over it.
    constexpr int footer = 0;
    int figuresHeight = 0;
    int shown = 0;
    for (QuizAttemptFigureView* figure : std::as_const(figures_))
        if (figure->isVisibleTo(page)) {
            figuresHeight += figure->height();
            ++shown;
        }
    if (shown == 0)
        return;
    // Every answer in view with the figure where the page has the room, so walking the answers
    // scrolls the marked box nowhere; else the first answer, the rest scrolled to.
    const auto roomAbove = [&](const QWidget* answer) {
        const int bottom = answer->mapTo(page, QPoint(0, answer->height())).y();
        return (scroll_->viewport()->height() - footer - (bottom - figuresHeight)) / shown;
    };
    const QWidget* lastAnswer = options_.isEmpty() ? static_cast<QWidget*>(firstRow_) : options_.last().row;
    if (const QWidget* verdict = shownVerdict(); verdict && verdict->mapTo(page, QPoint()).y() > lastAnswer->mapTo(page, QPoint()).y())
        lastAnswer = verdict;
    const int roomForAll = roomAbove(lastAnswer);
    // Too little room for all: before the answer, for the first answer; once it shows, the figure
    // at its smallest, so the answers and the verdict scroll as little as they can.
    const int room = roomForAll >= smallest ? roomForAll : shownVerdict() ? smallest : roomAbove(firstRow_);
    bool changed = false;
    for (QuizAttemptFigureView* figure : std::as_const(figures_)) {
        const int before = figure->heightForWidth(figure->width());
        figure->setMaximumFigureHeight(std::max(smallest, room));
        changed = changed || figure->heightForWidth(figure->width()) != before;
    }
    // The page scrolled to bring the first answer in while the figure stood taller: with the room
    // made, the page shows from its top again, the answer (and a verdict shown) still in view.
    if (changed && (QApplication::focusWidget() == firstRow_ || shownVerdict()))
        scrollToTop();
}

void QuizQuestionScreen::refresh(bool sourceFileRemoved)
{
    if (!model_)
        return;
    header_->refresh(sourceFileRemoved);
    sourceFileRemoved_ = sourceFileRemoved;
    const auto& state = model_->state();
    const bool revealed = model_->navigation().isAnswerLocked(state.currentQuestionId);
    // Another question is another body (its options, its figures); the same one, revealed or
    // graded, changes in place.
    const bool another = !built_ || *built_ != state.currentQuestionId;
    const bool scroll = built_ && (another || (!revealed_ && revealed));
    if (another)
        rebuild(state.currentQuestionId);
    revealed_ = revealed;
    updateInPlace();
    if (scroll)
        scrollToTop();
}

void QuizQuestionScreen::scrollToTop()
{
    // After the new column is laid out. An answer just shown keeps its verdict in view: at the top
    // when the page has the room for both, else scrolled only as far as shows the verdict.
    QMetaObject::invokeMethod(this, [self = QPointer(this)] {
        if (!self)
            return;
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        bar->setValue(0);
        const QWidget* verdict = self->shownVerdict();
        QWidget* page = self->scroll_->widget();
        if (!verdict || !page)
            return;
        const int bottom = verdict->mapTo(page, QPoint(0, verdict->height())).y();
        const int room = self->scroll_->viewport()->height();
        if (bottom > room)
            bar->setValue(std::min(bar->maximum(), bottom - room + 16));
    }, Qt::QueuedConnection);
}

const QWidget* QuizQuestionScreen::shownVerdict() const
{
    return revealed_ && parts_.feedback && parts_.outcome && !parts_.feedback->isHidden() ? parts_.outcome : nullptr;
}

void QuizQuestionScreen::rebuild(const std::optional<QString>& questionId)
{
    built_ = questionId;
    options_.clear();
    firstRow_ = nullptr;
    editor_ = nullptr;
    wordCount_ = nullptr;
    figures_.clear();
    parts_ = {};
    shownGrade_.reset();
    QWidget* old = body_;
    const std::optional<QuizQuestion> question = questionId ? model_->question(*questionId) : std::nullopt;
    if (!question) {
        auto* empty = label(text("No question selected."), TextStyle::body, Colors::textSecondary());
        empty->setObjectName(QStringLiteral("quiz.question.none"));
        body_ = empty;
    } else {
        body_ = questionBody(*question);
        body_->setObjectName(QStringLiteral("quiz.question.") + question->id());
        rowsQuestionId_ = question->id();
    }
    // The new body stands where the old one stood; the keyboard on the old one goes to the new
    // answer (the screen moves it on with the question), never down the window.
    column_->insertWidget(0, body_);
    // Shown at once (a widget added to a shown one would show a turn later), so that its answer
    // can take the keyboard now.
    body_->show();
    if (old) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && old->isAncestorOf(focus))
            if (QWidget* next = editor_ ? static_cast<QWidget*>(editor_) : firstRow_)
                next->setFocus(Qt::OtherFocusReason);
        column_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

QWidget* QuizQuestionScreen::questionBody(const QuizQuestion& question)
{
    QWidget* body = QuizViews::stack(16);
    const auto& state = model_->state();
    // Where the answer key comes from.
    const std::optional<QString> origin = question.answerOrigin();
    if (origin == QStringLiteral("source")) {
        add(body, label(text("Answer from source"), TextStyle::footnote, Colors::textSecondary()));
        const auto source = QuizAttemptLooks::sourceAnswer(state.quiz ? state.quiz->fileHash : std::nullopt,
                                                           question.answerEvidencePageIndices(), question.id());
        parts_.sourceDeleted = label(text("The source PDF was deleted."), TextStyle::footnote, Colors::textSecondary());
        add(body, parts_.sourceDeleted);
        if (source && inputs_.header.openSource) {
            auto* open
                = new SorvelButton(text("Source answer · page %1").arg(source->page), SorvelSecondaryButtonStyle{});
            open->setObjectName(QStringLiteral("quiz.question.sourceAnswer"));
            connect(open, &QAbstractButton::clicked, this, [this, request = source->request] {
                if (inputs_.header.openSource)
                    inputs_.header.openSource(request);
            });
            QuizViews::stackOf(body)->addWidget(open, 0, Qt::AlignLeft);
            parts_.sourceOpen = open;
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
        // Once revealed: what was submitted.
        parts_.submittedArea = QuizViews::stack(10);
        add(parts_.submittedArea, label(text("Your answer"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        parts_.submitted = new ThemedText(QString(), [] { return Theme::Typography::subheadline().font(); }, Colors::textSecondary());
        parts_.submitted->setObjectName(QStringLiteral("quiz.longAnswer.submitted"));
        add(parts_.submittedArea, QuizViews::filledPanel(parts_.submitted, Colors::background(), 14, 16));
        add(area, parts_.submittedArea);
        // Before: the box it is typed in.
        parts_.editorArea = QuizViews::stack(10);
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
        setDraft(editor_, state.longAnswerText);
        connect(editor_, &QPlainTextEdit::textChanged, this, [this, editor = editor_] {
            if (model_ && editor == editor_)
                model_->setLongAnswerText(editor->toPlainText());
        });
        add(parts_.editorArea, editor_);
        auto* counts = new QWidget;
        auto* countRow = new QHBoxLayout(counts);
        countRow->setContentsMargins(4, 0, 4, 0);
        countRow->addStretch(1);
        wordCount_ = label(QString(), TextStyle::caption, Colors::textSecondary());
        wordCount_->setObjectName(QStringLiteral("quiz.longAnswer.wordCount"));
        wordCount_->setWrap(false);
        countRow->addWidget(wordCount_);
        add(parts_.editorArea, counts);
        add(area, parts_.editorArea);
        add(body, area);
    } else if (const auto options = question.options()) {
        QWidget* list = QuizViews::stack(10);
        const bool isMultiple = question.mcqMultiple() != nullptr;
        for (const QString& option : model_->answers().shuffledOptions(question)) {
            if (optionRow(option))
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
            if (!firstRow_)
                firstRow_ = row;
            add(list, row);
            // Where the option's reason shows once the answer does.
            QWidget* note = QuizViews::stack(0);
            note->hide();
            options_.append({option, row, note, {}});
            add(list, note);
        }
        parts_.hint = label(text("Right-click an option to eliminate it."), TextStyle::caption2, Colors::textTertiary());
        parts_.hint->setObjectName(QStringLiteral("quiz.option.eliminateHint"));
        add(list, parts_.hint);
        add(body, list);
        // The options are one Tab stop that the arrows walk; one answer is chosen as a radio
        // group's, several ticked by Space as check boxes are.
        if (isMultiple)
            KeyboardConventions::makeRowsOneTabStop(list);
        else
            KeyboardConventions::makeChoicesOneTabStop(list, [](const QWidget* member) {
                const auto* row = qobject_cast<const QuizOptionRow*>(member);
                return row && row->state() == QuizOptionVisualState::selected;
            });
    }

    // The feedback, shown once the answer is.
    QWidget* box = QuizViews::stack(16);
    parts_.outcome = new OutcomeBadge;
    QuizViews::stackOf(box)->addWidget(parts_.outcome, 0, Qt::AlignLeft);
    const auto* single = question.mcqSingle();
    const auto* multiple = question.mcqMultiple();
    if (!question.isLongAnswer()) {
        const std::optional<QString> reason = single ? single->reason : multiple ? multiple->reason : std::nullopt;
        if (reason && !reason->isEmpty())
            add(box, section(text("Explanation"), *reason));
    } else {
        auto* grading = new QWidget;
        grading->setObjectName(QStringLiteral("quiz.feedback.grading"));
        auto* line = new QHBoxLayout(grading);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
        line->addWidget(label(text("Grading in the background..."), TextStyle::footnote, Colors::textSecondary()), 1);
        parts_.grading = grading;
        add(box, grading);
        parts_.gradingError = label(QString(), TextStyle::footnote, Colors::destructive());
        parts_.gradingError->setObjectName(QStringLiteral("quiz.feedback.gradingError"));
        add(box, parts_.gradingError);
        parts_.grade = QuizViews::stack(0);
        add(box, parts_.grade);
        const std::optional<QString> modelAnswer = question.modelAnswer();
        if (modelAnswer && !modelAnswer->isEmpty())
            add(box, section(text("Model answer"), *modelAnswer));
    }
    parts_.feedback = QuizViews::filledPanel(box, Colors::surfaceMuted(), 14, 16);
    parts_.feedback->setObjectName(QStringLiteral("quiz.feedback"));
    parts_.feedback->hide();
    add(body, parts_.feedback);
    return body;
}

void QuizQuestionScreen::setDraft(QPlainTextEdit* editor, const QString& draft)
{
    const QSignalBlocker quiet(editor);
    editor->setPlainText(draft);
    // A draft taken up again goes on where it ended.
    editor->moveCursor(QTextCursor::End);
}

QList<QuizOptionRow*> QuizQuestionScreen::optionRows() const
{
    QList<QuizOptionRow*> rows;
    for (const Option& each : options_)
        rows.append(each.row);
    return rows;
}

QuizOptionRow* QuizQuestionScreen::optionRow(const QString& option) const
{
    for (const Option& each : options_)
        if (each.option == option)
            return each.row;
    return nullptr;
}

QWidget* QuizQuestionScreen::answerControl() const
{
    if (revealed_)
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
    const std::optional<QuizQuestion> question = model_->question(rowsQuestionId_);
    if (question) {
        for (Option& each : options_) {
            each.row->setState(model_->answers().optionVisualState(each.option, *question));
            each.row->setEnabled(free);
            // The reason shows under its option once the answer does; it holds no control.
            QWidget* holder = each.note;
            const std::optional<QuizOptionNote> note = model_->answers().optionNote(each.option, *question);
            QuizOptionReasonNote* shown = each.shownNote;
            if (note && (!shown || shown->note() != note)) {
                delete shown;
                auto* view = new QuizOptionReasonNote(*note);
                view->setObjectName(QStringLiteral("quiz.option.note.") + each.option);
                QuizViews::stackOf(holder)->addWidget(view);
                each.shownNote = view;
            } else if (!note) {
                delete shown;
            }
            holder->setVisible(note.has_value());
        }
    }
    if (parts_.hint)
        parts_.hint->setVisible(!revealed_);
    if (parts_.sourceDeleted)
        parts_.sourceDeleted->setVisible(sourceFileRemoved_);
    if (parts_.sourceOpen)
        parts_.sourceOpen->setVisible(!sourceFileRemoved_);
    if (editor_) {
        parts_.editorArea->setVisible(!revealed_);
        parts_.submittedArea->setVisible(revealed_);
        if (editor_->toPlainText() != state.longAnswerText)
            setDraft(editor_, state.longAnswerText);
        editor_->setReadOnly(!free);
        wordCount_->setText(wordsText(QuizAttemptLooks::wordCount(state.longAnswerText)));
        if (revealed_) {
            const std::optional<QString> submitted = model_->answers().savedLongAnswer(rowsQuestionId_);
            const bool byPhoto = state.imageAnswerQuestionIds.contains(rowsQuestionId_);
            parts_.submitted->setText(submitted ? *submitted
                                      : byPhoto ? text("Answered with a photo.")
                                                : text("No answer submitted."));
        }
    }
    if (parts_.feedback) {
        parts_.feedback->setVisible(revealed_);
        static_cast<OutcomeBadge*>(parts_.outcome)->setOutcome(model_->answers().questionOutcome(rowsQuestionId_));
        if (parts_.grading) {
            const bool grading = model_->answers().isGradingQuestionIds().contains(rowsQuestionId_);
            const bool failed = !grading && model_->answers().gradingErrorByQuestionId().contains(rowsQuestionId_);
            parts_.grading->setVisible(grading);
            parts_.gradingError->setVisible(failed);
            parts_.gradingError->setText(model_->answers().gradingErrorByQuestionId().value(rowsQuestionId_));
            const std::optional<LongAnswerGrade> grade
                = grading || failed ? std::nullopt : model_->answers().savedGrade(rowsQuestionId_);
            // The grade's card holds no control: a new grade is drawn in its place.
            if (grade != shownGrade_) {
                shownGrade_ = grade;
                for (QWidget* old : parts_.grade->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    delete old;
                if (grade)
                    QuizViews::stackOf(parts_.grade)->addWidget(new QuizResultsGradingFeedback(*grade));
            }
            parts_.grade->setVisible(grade.has_value());
        }
    }
    for (auto* figure : std::as_const(figures_)) {
        figure->setRevealed(state.showingAnswer);
        figure->refresh();
    }
}

} // namespace sorvel

