/*
 * Draws the learning objectives of a quiz from one set of inputs, and brings the picture up to
 * date whenever the owner hands in another. Static functions derive the rows, the changes, the
 * summary line and the retry button's visibility from the inputs alone. The constructor builds the
 * fixed parts once; render() then sets their values and matches existing rows to the new
 * objectives by id. update() and toggleExpanded() change inputs_ or expanded_ first and call
 * render() afterwards.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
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
#include <QMap>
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

// The pointer leads into the list inside progress, so it is good only while that object lives
// unchanged. Null stands for no progress at all as well as for an objective it does not list.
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
    return QCoreApplication::translate("Quizzes", "%Ln objectives assessed", nullptr, pluralCount(count));
}

} // namespace

// The assessed list alone decides which rows exist and in what order. An objective without an
// entry in the current progress still gets a row, with its id and text set and the mastery fields
// at their defaults.
QList<SubjectLoOverview::Objective> QuizResultsObjectivesPanel::objectiveRows(const std::optional<QuizCompletionObjectives>& objectives)
{
    QList<SubjectLoOverview::Objective> rows;
    if (!objectives)
        return rows;
    for (const auto& assessed : objectives->assessed) {
        SubjectLoOverview::Objective row{.loId = assessed.loId, .text = assessed.text};
        if (const auto* current = progressEntry(objectives->current, assessed.loId)) {
            row.commandWord = current->commandWord.value_or(QString());
            // A missing mastery becomes 0, so the number alone does not tell whether it was known;
            // masteryMeasured travels with it.
            row.mastery = current->mastery.value_or(0);
            row.masteryMeasured = current->masteryMeasured;
            row.pageStart = current->pageStart;
            row.pageEnd = current->pageEnd;
        }
        rows.append(row);
    }
    return rows;
}

// Gives no change when either side is missing or unmeasured, so a first measurement is not shown
// as a rise from zero.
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
    // Mastery is a fraction, the change is in whole points: 0.5 to 0.625 is 12.5 and rounds away
    // from zero to 13, shown as "+13%". Going through an integer turns a tiny loss such as -0.004
    // into a plain 0, without a negative zero's minus.
    const double change = std::round((*current->mastery - *baseline->mastery) * 100);
    const qint64 points = qint64(change);
    QString number = QLocale().toString(points) + QLocale().percent();
    // The plus sign and the rose flag both follow the rounded points, so a rise that rounds to 0
    // gets neither; toString() brings the minus itself.
    if (points > 0)
        number.prepend(QLocale().positiveSign());
    return MasteryChange{number, points > 0};
}

// The order of the tests matters: loading wins over a result already held, so reading three
// objectives again gives "3 objectives assessed · Updating mastery" rather than their old state. A
// count of 0 is left out of the text.
QString QuizResultsObjectivesPanel::summaryText(const std::optional<QuizCompletionObjectives>& objectives, bool loading,
                                                bool hasRetry)
{
    const qsizetype count = objectives ? objectives->assessed.size() : 0;
    const auto updating = [count] {
        return count > 0 ? text("%1 · Updating mastery").arg(assessedText(count)) : text("Updating mastery");
    };
    if (loading)
        return updating();
    // No objectives with a retry on offer reads as a failed load; without a retry it reads as
    // still updating.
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
    // Only a missing or pending result can be asked for again. An unavailable one changes the
    // summary but brings no button, and during loading the button is gone, so it cannot start a
    // second read.
    return hasRetry && !loading && (!objectives || objectives->status == Status::pending);
}

// One objective of the open list: its line (a sentence drawn once per objective as it reads) and
// the change the quiz made, updated in place.
class QuizResultsObjectivesPanel::ObjectiveRow : public QWidget {
public:
    explicit ObjectiveRow(const QString& loId)
    {
        setObjectName(QStringLiteral("quiz.results.objective.") + loId);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 6, 0, 0);
        column_->setSpacing(2);
        divider_ = new DividerLine;
        divider_->setObjectName(QStringLiteral("quiz.results.objective.divider"));
        column_->addWidget(divider_);
        change_ = label(QString(), TextStyle::caption, Colors::textSecondary(), Weight::semibold);
        change_->setObjectName(QStringLiteral("quiz.results.objective.change"));
        column_->addWidget(change_, 0, Qt::AlignRight);
    }
    void set(const SubjectLoOverview::Objective& objective, bool showMastery, bool first,
             const std::optional<MasteryChange>& change)
    {
        divider_->setVisible(!first);
        // The line holds no control: a changed objective is drawn anew in its place.
        if (!line_ || objective_ != objective || showMastery_ != showMastery) {
            // Kept for the comparison on the next call, so a poll that brings the same objective
            // leaves the line alone.
            objective_ = objective;
            showMastery_ = showMastery;
            auto* line = new ObjectiveLine(objective, showMastery, MarkdownTheme::fromTokens());
            if (line_) {
                // replaceWidget() hands back the old line's layout item and leaves the line itself
                // alive, so both are deleted here.
                delete column_->replaceWidget(line_, line);
                delete line_;
            } else {
                // Index 1 lies between the divider at 0 and the change label.
                column_->insertWidget(1, line);
            }
            line_ = line;
        }
        change_->setVisible(change.has_value());
        if (change) {
            change_->setText(change->text);
            change_->setColor(change->rose ? Colors::success() : Colors::textSecondary());
        }
    }

private:
    QVBoxLayout* column_;
    DividerLine* divider_;
    ObjectiveLine* line_ = nullptr;
    ThemedText* change_;
    SubjectLoOverview::Objective objective_{};
    bool showMastery_ = false;
};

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

    auto* headerContent = new QWidget;
    auto* headerColumn = new QVBoxLayout(headerContent);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new SymbolView(QStringLiteral("chart.bar.doc.horizontal"),
                                       [] { return Theme::Typography::font(TextStyle::subheadline); }, Colors::accentText()));
    titleRow->addWidget(label(text("Learning Objectives"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold), 1);
    indicator_ = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary());
    titleRow->addWidget(indicator_);
    chevron_ = new SymbolView(QStringLiteral("chevron.down"), [] { return Theme::Typography::caption().font(); },
                              Colors::textTertiary());
    chevron_->setObjectName(QStringLiteral("quiz.results.learningObjectives.chevron"));
    titleRow->addWidget(chevron_);
    headerColumn->addLayout(titleRow);
    summary_ = label(QString(), TextStyle::caption, Colors::textSecondary());
    summary_->setObjectName(QStringLiteral("quiz.results.learningObjectives.summary"));
    headerColumn->addWidget(summary_);
    headerContent->setMinimumHeight(44);
    header_ = QuizViews::pressedRow(headerContent);
    header_->setObjectName(QStringLiteral("quiz.results.learningObjectives"));
    header_->setAccessibleName(text("Learning Objectives"));
    header_->setCheckable(true);
    connect(header_, &QAbstractButton::clicked, this, &QuizResultsObjectivesPanel::toggleExpanded);
    body_->addWidget(header_);

    note_ = label(QString(), TextStyle::caption, Colors::textSecondary());
    note_->setObjectName(QStringLiteral("quiz.results.learningObjectives.note"));
    body_->addWidget(note_);
    // A note that may come later keeps its room meanwhile.
    noteRoom_ = label(QString(), TextStyle::caption, Colors::textSecondary());
    noteRoom_->setObjectName(QStringLiteral("quiz.results.learningObjectives.noteRoom"));
    QSizePolicy keeps = noteRoom_->sizePolicy();
    keeps.setRetainSizeWhenHidden(true);
    noteRoom_->setSizePolicy(keeps);
    body_->addWidget(noteRoom_);

    auto* rows = new QWidget;
    rows_ = new QVBoxLayout(rows);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(10);
    rowsBox_ = rows;
    body_->addWidget(rows);

    retry_ = new SorvelButton(text("Check again"), SorvelTextButtonStyle{});
    retry_->setSymbol(QStringLiteral("arrow.clockwise"));
    retry_->setObjectName(QStringLiteral("quiz.results.learningObjectives.retry"));
    retry_->setMinimumHeight(44);
    // The callback is looked up in inputs_ at the click, so an update() can bring another one, or
    // none, without connecting again.
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onRetry)
            inputs_.onRetry();
    });
    body_->addWidget(retry_, 0, Qt::AlignLeft);
    // render() touches parts made as late as the retry button, so it cannot run earlier.
    render();
}

// Within this class the name hides QWidget::update(), so a repaint has to be asked for with the
// qualified name.
void QuizResultsObjectivesPanel::update(QuizObjectivesPanelInputs inputs)
{
    inputs_ = std::move(inputs);
    render();
}

// With no rows there is nothing to open, and expanded_ keeps its value for those a later update()
// may bring.
void QuizResultsObjectivesPanel::toggleExpanded()
{
    if (objectiveRows(inputs_.objectives).isEmpty())
        return;
    expanded_ = !expanded_;
    render();
}

// Existing rows are kept and moved, missing ones made and left-over ones deleted. A closed list
// counts as showing none, so closing deletes the rows and opening builds them anew.
void QuizResultsObjectivesPanel::render()
{
    // Every poll of the objectives sets its values on the panel's parts: the header holding the
    // keyboard stays as it is.
    const QList<SubjectLoOverview::Objective> rows = objectiveRows(inputs_.objectives);
    const QString summaryLine = summary();
    indicator_->setVisible(inputs_.loading);
    chevron_->setVisible(!rows.isEmpty());
    chevron_->setSymbol(expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    summary_->setText(summaryLine);
    header_->setAccessibleDescription(summaryLine);
    header_->setChecked(expanded_);
    note_->setVisible(inputs_.note.has_value());
    note_->setText(inputs_.note.value_or(QString()));
    // This label is never shown: it holds the text of the coming note so that its hidden size
    // fits, and the size policy decides whether that size takes up room.
    noteRoom_->setVisible(false);
    noteRoom_->setText(inputs_.noteToCome.value_or(QString()));
    // The room of a note to come, where it will stand.
    QSizePolicy room = noteRoom_->sizePolicy();
    // Once the note is there, note_ takes the space and this label gives its own up, so the two
    // are not counted together.
    room.setRetainSizeWhenHidden(!inputs_.note && inputs_.noteToCome);
    noteRoom_->setSizePolicy(room);

    const bool showMastery = inputs_.objectives && inputs_.objectives->current;
    // Starts with the rows of the last render; the loop takes out those still wanted, and what
    // remains is deleted below. The map holds one row per id, so objective ids need to be unique
    // within the list.
    QMap<QString, ObjectiveRow*> kept;
    for (ObjectiveRow* row : std::as_const(objectiveRows_))
        kept.insert(row->property("sorvel.loId").toString(), row);
    QList<ObjectiveRow*> shown;
    if (expanded_) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const SubjectLoOverview::Objective& objective = rows.at(i);
            ObjectiveRow* row = kept.take(objective.loId);
            if (!row) {
                row = new ObjectiveRow(objective.loId);
                row->setProperty("sorvel.loId", objective.loId);
            }
            row->set(objective, showMastery, i == 0, masteryChange(inputs_.objectives, objective.loId));
            // indexOf() is -1 for a new row, which is inserted; a row already in the layout is
            // moved. Going from A, B, C to A, C, row C is found at 2, moves to 1 and leaves B
            // behind it for the removal below.
            if (rows_->indexOf(row) != int(i))
                rows_->insertWidget(int(i), row);
            shown.append(row);
        }
    }
    // Rows hold no control: those of objectives that went go.
    for (ObjectiveRow* row : std::as_const(kept)) {
        rows_->removeWidget(row);
        delete row;
    }
    objectiveRows_ = shown;
    rowsBox_->setVisible(!shown.isEmpty());
    retry_->setVisible(showsRetry(inputs_.objectives, inputs_.loading, bool(inputs_.onRetry)));
    // Comes last, when the texts and visibilities that decide the panel's height are set.
    settleLayoutsAbove(this);
}

} // namespace sorvel

#include "moc_QuizResultsObjectivesPanel.cpp"
