#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Objective/ObjectiveLine.h"
#include "SorvelMarkdown/Views/MarkdownTheme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QHBoxLayout>
#include <QLocale>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using Status = QuizCompletionObjectives::Status;
using QuizViews::label;
using QuizViews::text;

const QuizCompletionObjectives::Progress::Objective* progressEntry(const std::optional<QuizCompletionObjectives::Progress>& progress,
                                                          const QString& loId)
{
    if (!progress)
        return nullptr;
    const auto match = std::find_if(progress->los.cbegin(), progress->los.cend(), [&loId](const auto& o) { return o.loId == loId; });
    return match == progress->los.cend() ? nullptr : &*match;
}

// The hairline along the top of every objective row but the first.
class DividerLine : public QWidget {
public:
    DividerLine() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Colors::border().current()); }
};

QString assessedText(qsizetype count)
{
    return QCoreApplication::translate("Quizzes", "%Ln objectives assessed", nullptr, int(std::min<qsizetype>(count, INT_MAX)));
}

} // namespace

QList<SubjectLoOverview::Objective> QuizResultsObjectivesPanel::objectiveRows(const std::optional<QuizCompletionObjectives>& objectives)
{
    QList<SubjectLoOverview::Objective> rows;
    if (!objectives)
        return rows;
    for (const auto& assessed : objectives->assessed) {
        SubjectLoOverview::Objective row{.loId = assessed.loId, .text = assessed.text};
        if (const auto* current = progressEntry(objectives->current, assessed.loId)) {
            row.commandWord = current->commandWord.value_or(QString());
            row.mastery = current->mastery.value_or(0);
            row.masteryMeasured = current->masteryMeasured;
            row.pageStart = current->pageStart;
            row.pageEnd = current->pageEnd;
        }
        rows.append(row);
    }
    return rows;
}

std::optional<QuizResultsObjectivesPanel::MasteryChange>
QuizResultsObjectivesPanel::masteryChange(const std::optional<QuizCompletionObjectives>& objectives, const QString& loId)
{
    if (!objectives || !objectives->current)
        return std::nullopt;
    const auto* current = progressEntry(objectives->current, loId);
    if (!current || !current->masteryMeasured || !current->mastery)
        return std::nullopt;
    const auto* baseline = progressEntry(objectives->baseline, loId);
    if (!baseline || !baseline->mastery || !baseline->masteryMeasured)
        return std::nullopt;
    const double change = std::round((*current->mastery - *baseline->mastery) * 100);
    const qint64 points = qint64(change);
    QString number = QLocale().toString(points) + QLocale().percent();
    if (points > 0)
        number.prepend(QLocale().positiveSign());
    return MasteryChange{number, points > 0};
}

QString QuizResultsObjectivesPanel::summaryText(const std::optional<QuizCompletionObjectives>& objectives, bool loading,
                                                bool hasRetry)
{
    const qsizetype count = objectives ? objectives->assessed.size() : 0;
    const auto updating = [count] {
        return count > 0 ? text("%1 · Updating mastery").arg(assessedText(count)) : text("Updating mastery");
    };
    if (loading)
        return updating();
    if (!objectives)
        return hasRetry ? text("Mastery could not be loaded") : text("Updating mastery");
    if (objectives->status == Status::pending)
        return updating();
    if (objectives->status == Status::unavailable && hasRetry)
        return count > 0 ? text("%1 · Mastery unavailable").arg(assessedText(count))
                         : text("Mastery unavailable for this completion");
    return count > 0 ? assessedText(count) : text("No objectives mapped to this quiz");
}

bool QuizResultsObjectivesPanel::showsRetry(const std::optional<QuizCompletionObjectives>& objectives, bool loading,
                                            bool hasRetry)
{
    return hasRetry && !loading && (!objectives || objectives->status == Status::pending);
}

QuizResultsObjectivesPanel::QuizResultsObjectivesPanel(QuizObjectivesPanelInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("quiz.results.objectives"));
    auto* content = new QWidget;
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelPanel(content, 16));
    render();
}

void QuizResultsObjectivesPanel::update(QuizObjectivesPanelInputs inputs)
{
    inputs_ = std::move(inputs);
    render();
}

void QuizResultsObjectivesPanel::toggleExpanded()
{
    if (objectiveRows(inputs_.objectives).isEmpty())
        return;
    expanded_ = !expanded_;
    render();
}

void QuizResultsObjectivesPanel::render()
{
    // Drawn anew at every poll of the objectives: the keyboard on the header stays on it, and the
    // new content shows in the same pass (a layout would show it a turn later, a gap meanwhile).
    const QString focusedName = KeyboardConventions::focusedNameIn(this);
    const auto shown = qScopeGuard([this, focusedName] {
        for (int index = 0; index < body_->count(); ++index)
            if (QWidget* widget = body_->itemAt(index)->widget(); widget && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        KeyboardConventions::giveKeyboardBack(this, focusedName);
        settleLayoutsAbove(this);
    });
    QuizViews::clear(body_);
    const QList<SubjectLoOverview::Objective> rows = objectiveRows(inputs_.objectives);
    const QString summaryLine = summary();

    auto* headerContent = new QWidget;
    auto* headerColumn = new QVBoxLayout(headerContent);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SymbolView(QStringLiteral("chart.bar.doc.horizontal"),
                                       [] { return Theme::Typography::font(TextStyle::subheadline); }, Colors::accentText()));
    titleRow->addWidget(label(text("Learning Objectives"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold), 1);
    if (inputs_.loading)
        titleRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    if (!rows.isEmpty()) {
        auto* chevron = new SymbolView(expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                       [] { return Theme::Typography::caption().font(); }, Colors::textTertiary());
        chevron->setObjectName(QStringLiteral("quiz.results.learningObjectives.chevron"));
        titleRow->addWidget(chevron);
    }
    headerColumn->addLayout(titleRow);
    auto* summaryView = label(summaryLine, TextStyle::caption, Colors::textSecondary());
    summaryView->setObjectName(QStringLiteral("quiz.results.learningObjectives.summary"));
    headerColumn->addWidget(summaryView);
    headerContent->setMinimumHeight(44);
    SorvelButton* header = QuizViews::pressedRow(headerContent);
    header->setObjectName(QStringLiteral("quiz.results.learningObjectives"));
    header->setAccessibleName(text("Learning Objectives"));
    header->setAccessibleDescription(summaryLine);
    header->setCheckable(true);
    header->setChecked(expanded_);
    connect(header, &QAbstractButton::clicked, this, [this] {
        // Deferred: the header is rebuilt by the toggle.
        QMetaObject::invokeMethod(this, &QuizResultsObjectivesPanel::toggleExpanded, Qt::QueuedConnection);
    });
    body_->addWidget(header);

    if (inputs_.note) {
        ThemedText* note = label(*inputs_.note, TextStyle::caption, Colors::textSecondary());
        note->setObjectName(QStringLiteral("quiz.results.learningObjectives.note"));
        body_->addWidget(note);
    } else if (inputs_.noteToCome) {
        ThemedText* room = label(*inputs_.noteToCome, TextStyle::caption, Colors::textSecondary());
        room->setObjectName(QStringLiteral("quiz.results.learningObjectives.noteRoom"));
        QSizePolicy keeps = room->sizePolicy();
        keeps.setRetainSizeWhenHidden(true);
        room->setSizePolicy(keeps);
        room->hide();
        body_->addWidget(room);
    }

    if (expanded_) {
        const MarkdownTheme theme = MarkdownTheme::fromTokens();
        const bool showMastery = inputs_.objectives && inputs_.objectives->current;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SubjectLoOverview::Objective& objective = rows.at(i);
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("quiz.results.objective.") + objective.loId);
            auto* column = new QVBoxLayout(row);
            column->setContentsMargins(0, 6, 0, 0);
            column->setSpacing(2);
            if (i > 0) {
                auto* divider = new DividerLine;
                divider->setObjectName(QStringLiteral("quiz.results.objective.divider"));
                column->addWidget(divider);
            }
            column->addWidget(new ObjectiveLine(objective, showMastery, theme));
            if (const auto change = masteryChange(inputs_.objectives, objective.loId)) {
                auto* changeLabel = label(change->text, TextStyle::caption,
                                          change->rose ? Colors::success() : Colors::textSecondary(), Weight::semibold);
                changeLabel->setObjectName(QStringLiteral("quiz.results.objective.change"));
                column->addWidget(changeLabel, 0, Qt::AlignRight);
            }
            body_->addWidget(row);
        }
    }

    if (showsRetry(inputs_.objectives, inputs_.loading, bool(inputs_.onRetry))) {
        auto* retry = new SorvelButton(text("Check again"), SorvelTextButtonStyle{});
        retry->setSymbol(QStringLiteral("arrow.clockwise"));
        retry->setObjectName(QStringLiteral("quiz.results.learningObjectives.retry"));
        retry->setMinimumHeight(44);
        connect(retry, &QAbstractButton::clicked, this, [retry = inputs_.onRetry] {
            if (retry)
                retry();
        });
        body_->addWidget(retry, 0, Qt::AlignLeft);
    }
}

} // namespace sorvel

#include "moc_QuizResultsObjectivesPanel.cpp"
