#include "SorvelFeatureQuizzes/QuizResultsView.h"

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

    QuizViews::addRefreshAction(this, QStringLiteral("quiz.results.refresh"), [this] { model_->load(); });

    connect(model_, &QuizResultsViewModel::changed, this, &QuizResultsView::render);
    render();
}

QuizResultsView::~QuizResultsView() = default;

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

void QuizResultsView::setTab(QuizCompletionTab tab)
{
    if (tab_ == tab)
        return;
    tab_ = tab;
    render();
}

void QuizResultsView::reload()
{
    model_->cancel();
    model_->load();
}

void QuizResultsView::applicationBecameActive()
{
    if (started_)
        reload();
}

void QuizResultsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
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
        model_->cancel();
        started_ = false;
    }
}

QWidget* QuizResultsView::messagePanel(const QString& title, const QString& message)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(label(title, TextStyle::headline, Colors::textPrimary(), Weight::semibold));
    column->addWidget(new ThemedText(message, [] { return Theme::Typography::footnote().font(); }, Colors::textSecondary()));
    return sorvelPanel(body, 24);
}

void QuizResultsView::render()
{
    // An objectives answer alone redraws only the panel, which keeps whether it is open.
    const RenderedState state{model_->isUnavailable(), model_->isLoading(), model_->errorMessage(),
                              model_->result().has_value(), model_->generation(), tab_};
    if (rendered_ == state && objectivesPanel_) {
        renderObjectives();
        return;
    }
    rendered_ = state;
    objectivesPanel_ = nullptr;
    QuizViews::clear(content_);
    auto* back = new SorvelButton(text("Back to Tasks"), SorvelSecondaryButtonStyle{});
    back->setSymbol(QStringLiteral("arrow.left"));
    back->setObjectName(QStringLiteral("quizResults.backToTasks"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onBackToTasks)
            inputs_.onBackToTasks();
    });
    content_->addWidget(back, 0, Qt::AlignLeft);

    if (model_->isUnavailable()) {
        auto* panel = messagePanel(text("These results are unavailable"),
                                   text("This completion’s exact results are no longer available. The attempt may have "
                                        "been reset or deleted."));
        panel->setObjectName(QStringLiteral("quiz.results.unavailable"));
        content_->addWidget(panel);
    } else if (model_->isLoading()) {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("quiz.results.loading"));
        auto* row = new QHBoxLayout(loading);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, Colors::textSecondary()));
        row->addWidget(label(text("Loading results…"), TextStyle::footnote, Colors::textSecondary()), 1);
        content_->addWidget(loading);
    } else if (const auto& error = model_->errorMessage()) {
        auto* panel = messagePanel(*error, text("Try loading this completion again."));
        panel->setObjectName(QStringLiteral("quiz.results.error"));
        content_->addWidget(panel);
        auto* retry = new SorvelButton(text("Try again"), SorvelSecondaryButtonStyle{});
        retry->setObjectName(QStringLiteral("quiz.results.retry"));
        connect(retry, &QAbstractButton::clicked, this, &QuizResultsView::reload);
        content_->addWidget(retry, 0, Qt::AlignLeft);
    } else if (const auto& result = model_->result()) {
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
        auto* title = label(result->quiz.name.value_or(text("Completed quiz")), TextStyle::title2, Colors::textPrimary(),
                            Weight::semibold);
        title->setObjectName(QStringLiteral("quiz.results.title"));
        headerColumn->addWidget(title);
        auto* completed = new ThemedText(text("Completed %1").arg(completionTimeText(result->completedAt)),
                                         [] { return Theme::Typography::footnote().font(); }, Colors::textSecondary());
        completed->setObjectName(QStringLiteral("quiz.results.completedAt"));
        headerColumn->addWidget(completed);
        content_->addWidget(header);

        const qsizetype answers = result->answers.size();
        auto* tabs = SorvelSegmentedControl::make<QuizCompletionTab>(
            {QuizCompletionTab::summary, QuizCompletionTab::answers},
            [answers](const QuizCompletionTab& tab) {
                return tab == QuizCompletionTab::summary ? text("Summary") : text("Answers (%1)").arg(answers);
            },
            Binding<QuizCompletionTab>{[this] { return tab_; },
                                       [this](const QuizCompletionTab& tab) {
                                           QMetaObject::invokeMethod(this, [this, tab] { setTab(tab); }, Qt::QueuedConnection);
                                       }},
            SorvelSegmentedControl::Appearance::inset);
        tabs->setObjectName(QStringLiteral("quiz.results.tabs"));
        tabs->setAccessibleName(text("Results"));
        content_->addWidget(tabs);

        if (tab_ == QuizCompletionTab::answers) {
            content_->addWidget(new QuizResultsAnswers(*result, inputs_.repository, inputs_.reference.setId, inputs_.imageSource));
        } else {
            content_->addWidget(new QuizResultsSummary(QuizResultsScore::of(*result)));
            objectivesPanel_ = new QuizResultsObjectivesPanel({});
            content_->addWidget(objectivesPanel_);
            renderObjectives();
        }
    }
    content_->addStretch(1);
}

void QuizResultsView::renderObjectives()
{
    if (!objectivesPanel_)
        return;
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
