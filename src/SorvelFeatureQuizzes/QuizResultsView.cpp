/*
 * Builds a scrolling page of widgets once, apart from the answer list, and afterwards changes only
 * their visibility and values. The constructor creates the model, builds the parts and then
 * subscribes `render` to the model's `changed`. Showing the view starts the read, and each step of
 * it brings control back to `render`, which chooses what to show from the model's state and hands
 * the objectives to their panel. `started_` records that the view is on screen and has asked for
 * its data. The chosen tab lives here and not in the model, and `setTab` leads to the same
 * `render`.
 */
#include "SorvelFeatureQuizzes/QuizResultsView.h"
#include "SorvelDomain/Quiz/QuizAttemptTimeAndScore.h"

#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsAnswers.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsSummary.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsViewModel.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::text;

} // namespace

QuizResultsView::QuizResultsView(QuizResultsInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("quiz.receipt.results"));
    setWindowTitle(text("Quiz results"));
    // A child of the view, so Qt deletes it along with the view. It has to exist before the first
    // render(), which reads it.
    model_ = new QuizResultsViewModel(inputs_.repository, inputs_.reference, this);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget;
    content_ = new QVBoxLayout(column);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(24);
    addCentredColumn(centre, column, 640);
    centre->setAlignment(column, Qt::AlignTop);
    scroll->setWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Has to come before render() can run, because render() uses the panels and labels without
    // null checks.
    build();
    QuizViews::addRefreshAction(this, QStringLiteral("quiz.results.refresh"), [this] { model_->load(); });

    connect(model_, &QuizResultsViewModel::changed, this, &QuizResultsView::render);
    // Nothing has been read yet and the model starts out as loading, so this leaves the loading
    // line as the one part visible under the back button.
    render();
}

QuizResultsView::~QuizResultsView() = default;

// Needs a zone to convert from. A time ending in Z or in an offset is moved to the system's zone,
// so 16:05 at +02:00 reads 17:05 on a system at +03:00. A time with neither parses as local time
// and comes back as given, like text that does not parse at all.
QString QuizResultsView::completionTimeText(const QString& completedAt)
{
    QDateTime parsed = QDateTime::fromString(completedAt, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(completedAt, Qt::ISODate);
    // An internet date-time names its zone.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return completedAt;
    return LocaleText::dateAndTime(parsed, QTimeZone::systemTimeZone(), QLocale());
}

// Switching tabs reads nothing: it renders again from the model's present state, so a switch
// during a load just decides which tab the result opens on.
void QuizResultsView::setTab(QuizCompletionTab tab)
{
    if (tab_ == tab)
        return;
    tab_ = tab;
    render();
}

void QuizResultsView::reload()
{
    // Cancelled first so that the replaced read does not go on beside the new one. `load` then
    // clears the result, which puts the loading line back until the answer arrives.
    model_->cancel();
    model_->load();
}

void QuizResultsView::applicationBecameActive()
{
    // A hidden view skips this, since its next show event reads anyway.
    if (started_)
        reload();
}

void QuizResultsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt also sends a show event when a minimised window is restored. `started_` is still true
    // then, so no second read begins.
    if (started_)
        return;
    started_ = true;
    model_->load();
}

void QuizResultsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the screen ends its read; coming back reads again.
    if (started_ && !isVisible()) {
        // A minimised window gets a hide event too but still counts as visible in Qt, so its read
        // goes on. Clearing `started_` is what lets the next show event load again.
        model_->cancel();
        started_ = false;
    }
}

// Adding `title` to the layout gives it a Qt parent, so the caller must not delete it. The caller
// may keep the pointer to change the text later, as build() does with `errorTitle_`.
QWidget* QuizResultsView::messagePanel(ThemedText* title, const QString& message)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(title);
    column->addWidget(new ThemedText(message, [] { return Theme::Typography::footnote().font(); }, Colors::textSecondary()));
    return sorvelPanel(body, 24);
}

// Back to Tasks, then one part per state of the read, each made once; the result's values are set
// on the widgets that show them.
void QuizResultsView::build()
{
    auto* back = new SorvelButton(text("Back to Tasks"), SorvelSecondaryButtonStyle{});
    back->setSymbol(QStringLiteral("arrow.left"));
    back->setObjectName(QStringLiteral("quizResults.backToTasks"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // The callback is optional, and calling an empty std::function would throw.
        if (inputs_.onBackToTasks)
            inputs_.onBackToTasks();
    });
    content_->addWidget(back, 0, Qt::AlignLeft);

    unavailable_ = messagePanel(label(text("These results are unavailable"), TextStyle::headline, Colors::textPrimary(), Weight::semibold),
                                text("This completion’s exact results are no longer available. The attempt may have "
                                     "been reset or deleted."));
    unavailable_->setObjectName(QStringLiteral("quiz.results.unavailable"));
    content_->addWidget(unavailable_);

    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("quiz.results.loading"));
    auto* row = new QHBoxLayout(loading_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, Colors::textSecondary()));
    row->addWidget(label(text("Loading results…"), TextStyle::footnote, Colors::textSecondary()), 1);
    content_->addWidget(loading_);

    // Empty for now: render() puts the model's message here, while the line under it stays the
    // same for every failure.
    errorTitle_ = label(QString(), TextStyle::headline, Colors::textPrimary(), Weight::semibold);
    error_ = messagePanel(errorTitle_, text("Try loading this completion again."));
    error_->setObjectName(QStringLiteral("quiz.results.error"));
    content_->addWidget(error_);
    retry_ = new SorvelButton(text("Try again"), SorvelSecondaryButtonStyle{});
    retry_->setObjectName(QStringLiteral("quiz.results.retry"));
    connect(retry_, &QAbstractButton::clicked, this, &QuizResultsView::reload);
    content_->addWidget(retry_, 0, Qt::AlignLeft);

    // Made by stack() because the stackOf() calls below need a widget with a vertical box layout.
    // The header, the tabs and their contents all sit inside it, so hiding this one widget hides
    // the whole result.
    result_ = QuizViews::stack(24);
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(6);
    auto* kicker = new QHBoxLayout;
    kicker->setSpacing(6);
    kicker->addWidget(new SymbolView(QStringLiteral("receipt"), [] { return Theme::Typography::font(TextStyle::footnote); },
                                     Colors::accentText()));
    kicker->addWidget(label(text("Quiz results"), TextStyle::footnote, Colors::accentText(), Weight::semibold), 1);
    headerColumn->addLayout(kicker);
    title_ = label(QString(), TextStyle::title2, Colors::textPrimary(), Weight::semibold);
    title_->setObjectName(QStringLiteral("quiz.results.title"));
    headerColumn->addWidget(title_);
    completedAt_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); }, Colors::textSecondary());
    completedAt_->setObjectName(QStringLiteral("quiz.results.completedAt"));
    headerColumn->addWidget(completedAt_);
    QuizViews::stackOf(result_)->addWidget(header);

    // The order of the tabs matters: render() looks for the Answers button at index 1 to put the
    // count in it.
    tabs_ = SorvelSegmentedControl::make<QuizCompletionTab>(
        {QuizCompletionTab::summary, QuizCompletionTab::answers},
        [](const QuizCompletionTab& tab) { return tab == QuizCompletionTab::summary ? text("Summary") : text("Answers"); },
        Binding<QuizCompletionTab>{[this] { return tab_; },
                                   [this](const QuizCompletionTab& tab) {
                                       // Queued so that the change runs after the control's own
                                       // handling of the choice has returned: setTab() leads to
                                       // render(), which changes a segment's text and refreshes
                                       // this same control. `this` is the context object, so a
                                       // call still waiting when the view is destroyed is dropped.
                                       QMetaObject::invokeMethod(this, [this, tab] { setTab(tab); }, Qt::QueuedConnection);
                                   }},
        SorvelSegmentedControl::Appearance::inset);
    tabs_->setObjectName(QStringLiteral("quiz.results.tabs"));
    tabs_->setAccessibleName(text("Results"));
    QuizViews::stackOf(result_)->addWidget(tabs_);
    summary_ = new QuizResultsSummary({});
    QuizViews::stackOf(result_)->addWidget(summary_);
    unanswered_ = label(QString(), TextStyle::footnote, Colors::textSecondary());
    unanswered_->setObjectName(QStringLiteral("quiz.results.unanswered"));
    QuizViews::stackOf(result_)->addWidget(unanswered_);
    unanswered_->hide();
    objectivesPanel_ = new QuizResultsObjectivesPanel({});
    QuizViews::stackOf(result_)->addWidget(objectivesPanel_);
    // Keeps the place of the answer list, which render() creates on the first visit to the Answers
    // tab. A view used just for its summary never builds the list.
    answersHolder_ = QuizViews::stack(0);
    QuizViews::stackOf(result_)->addWidget(answersHolder_);
    content_->addWidget(result_);
    content_->addStretch(1);
}

// Runs on every `changed` as well as on a tab switch, so it must give the same picture when
// repeated. One successful load brings four calls: at its start, with the completion, when the
// objectives read starts and when that read ends.
void QuizResultsView::render()
{
    const bool unavailable = model_->isUnavailable();
    const bool loading = !unavailable && model_->isLoading();
    // The states are ranked so that they exclude one another: unavailable beats loading, loading
    // beats a failure, and the result needs all three to be absent.
    const std::optional<QString> error = unavailable || loading ? std::nullopt : model_->errorMessage();
    const auto& result = model_->result();
    const bool showsResult = !unavailable && !loading && !error && result;
    unavailable_->setVisible(unavailable);
    loading_->setVisible(loading);
    error_->setVisible(error.has_value());
    retry_->setVisible(error.has_value());
    errorTitle_->setText(error.value_or(QString()));
    result_->setVisible(showsResult);
    if (showsResult) {
        title_->setText(result->quiz.name.value_or(text("Completed quiz")));
        completedAt_->setText(text("Completed %1").arg(completionTimeText(result->completedAt)));
        // The lookup gives null when there is no second segment, hence the check. With 12 answers
        // the button reads "Answers (12)".
        if (QAbstractButton* answers = tabs_->segments().value(1))
            answers->setText(text("Answers (%1)").arg(result->answers.size()));
        tabs_->refresh();
        const bool onAnswers = tab_ == QuizCompletionTab::answers;
        summary_->setVisible(!onAnswers);
        objectivesPanel_->setVisible(!onAnswers);
        answersHolder_->setVisible(onAnswers);
        summary_->setScore(QuizResultsScore::of(*result));
        // The questions the attempt left unanswered have no card and no count of their own: the
        // line under the card says how many earned nothing without being wrong.
        const qint64 unanswered = QuizAttemptTimeAndScore::of(*result).unanswered;
        unanswered_->setText(QuizResultsSummary::unansweredText(unanswered));
        // Tied to the Summary tab as well as to the count, so the line appears only together with
        // the score card it explains.
        unanswered_->setVisible(!onAnswers && unanswered > 0);
        // A result read again sets itself on the cards, which keep what shows the same.
        if (onAnswers && !answers_) {
            // Created with the result already in it, so setCompletion() is needed only from the
            // next render on. It then runs on the Summary tab too, so a reload made there does not
            // leave old answers for the next visit.
            answers_ = new QuizResultsAnswers(*result, inputs_.repository, inputs_.reference.setId, inputs_.imageSource);
            QuizViews::stackOf(answersHolder_)->addWidget(answers_);
        } else if (answers_) {
            answers_->setCompletion(*result);
        }
    }
    // Called even when no result shows, so that the panel also learns when a reload has cleared
    // the objectives.
    renderObjectives();
}

void QuizResultsView::renderObjectives()
{
    if (!objectivesPanel_)
        return;
    // The retry reads the objectives alone and leaves the result on screen. QPointer turns null
    // once the model is destroyed, so a retry that comes later does nothing.
    objectivesPanel_->update({
        .objectives = model_->objectives(),
        .loading = model_->objectivesLoading(),
        .onRetry = [model = QPointer(model_)] {
            if (model)
                model->loadObjectives();
        },
    });
}

} // namespace sorvel

#include "moc_QuizResultsView.cpp"
