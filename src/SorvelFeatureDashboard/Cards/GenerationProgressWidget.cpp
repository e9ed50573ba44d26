/*
 * Turns a list of generations into one row per running job. `setGenerations` takes the first list
 * and the later ones alike: it filters and sorts with `shown`, drops repeated ids, hides the
 * widget when nothing is left and hands the rest to a box keyed by job id. Each row gets its texts
 * and bar value from the static helpers, and the percentage and the bar both rest on the same
 * clamped count.
 */
#include "SorvelFeatureDashboard/Cards/GenerationProgressWidget.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QCoreApplication>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// `total` must not be negative, as `std::clamp` needs its lower bound at or below the upper one;
// both callers pass at least 1. A count of 7 out of 5 becomes 5, and one below zero becomes 0.
qint64 doneWithin(const ProcessingGeneration& generation, qint64 total)
{
    return std::clamp<qint64>(generation.progressDone(), 0, total);
}

} // namespace

QList<ProcessingGeneration> GenerationProgressWidget::shown(const QList<ProcessingGeneration>& generations)
{
    QList<ProcessingGeneration> running;
    for (const ProcessingGeneration& generation : generations) {
        const qint64 total = generation.progressTotal();
        // A job without a positive total has no known end and stays listed; 5 of 5 and 7 of 5 are
        // both left out.
        if (!(total > 0 && generation.progressDone() >= total))
            running << generation;
    }
    std::stable_sort(running.begin(), running.end(), [](const ProcessingGeneration& a, const ProcessingGeneration& b) {
        if (a.startedAt != b.startedAt)
            return a.startedAt > b.startedAt;
        // Ids compare as text, so with equal starts "9" comes before "10".
        return a.id > b.id;
    });
    return running;
}

QString GenerationProgressWidget::typeTitle(const QString& generationType)
{
    if (generationType == QLatin1String("flashcard") || generationType == QLatin1String("anki"))
        return localized("Flashcards");
    if (generationType == QLatin1String("quiz"))
        return localized("Quiz");
    if (generationType == QLatin1String("studyGuide"))
        return localized("Study Guide");
    if (generationType == QLatin1String("ocr"))
        return localized("PDF Processing");
    if (generationType == QLatin1String("tagging"))
        return localized("Tagging");
    if (generationType.isEmpty())
        return localized("Processing");
    // A kind not known here shows its raw, untranslated name.
    return generationType;
}

QString GenerationProgressWidget::progressText(const ProcessingGeneration& generation)
{
    const qint64 total = generation.progressTotal();
    if (total < 1)
        return localized("Working...");
    // 2 of 3 gives 66.67, cut to 66, and 199 of 200 gives 99. The product is taken in floating
    // point because a large count times 100 could overflow `qint64`.
    const qint64 whole = qint64((long double)doneWithin(generation, total) * 100 / total);
    return formatPercent(double(whole) / 100.0);
}

double GenerationProgressWidget::progressFraction(const ProcessingGeneration& generation)
{
    // A total below 1 counts as 1, which keeps the division defined.
    const qint64 divisor = std::max<qint64>(generation.progressTotal(), 1);
    return double(doneWithin(generation, divisor)) / double(divisor);
}

namespace {

// One running job: its file, its kind and percentage, its bar, each set as the job moves on.
class GenerationRow : public QWidget {
public:
    explicit GenerationRow(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(16, 12, 16, 12);
        stack->setSpacing(4);
        name_ = new ThemedText(QString(), [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                               C::textPrimary(), this);
        name_->setMaximumLines(1);
        stack->addWidget(name_);
        detail_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary(), this);
        stack->addWidget(detail_);
        stack->addSpacing(4);
        bar_ = new SorvelProgressBar(0, SorvelProgressBar::Tone::brand, this);
        stack->addWidget(bar_);
    }

    // The row factory calls this too, so new rows and kept rows are filled the same way.
    void set(const ProcessingGeneration& generation)
    {
        name_->setText(generation.fileName);
        detail_->setText(GenerationProgressWidget::typeTitle(generation.generationType) + QStringLiteral(" \u00B7 ")
                         + GenerationProgressWidget::progressText(generation));
        bar_->setValue(GenerationProgressWidget::progressFraction(generation));
    }

private:
    ThemedText* name_;
    ThemedText* detail_;
    SorvelProgressBar* bar_;
};

} // namespace

GenerationProgressWidget::GenerationProgressWidget(const QList<ProcessingGeneration>& generations, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    setGenerations(generations);
}

void GenerationProgressWidget::setGenerations(const QList<ProcessingGeneration>& generations)
{
    // One row per job, the first of a repeated id.
    QList<ProcessingGeneration> listed;
    QSet<QString> ids;
    // `shown` has already sorted the jobs, so of a repeated id the latest started one stays.
    for (const ProcessingGeneration& generation : shown(generations))
        if (!ids.contains(generation.id)) {
            ids.insert(generation.id);
            listed << generation;
        }
    setVisible(!listed.isEmpty());
    // Nothing has run yet, so nothing is built. Once `rows_` exists an empty list goes on to
    // `setRows`, so the box also learns that the last jobs have ended.
    if (listed.isEmpty() && !rows_)
        return;
    // The header and the group are made with the first job that runs.
    if (!rows_) {
        layout()->addWidget(new SorvelSectionHeader(localized("Processing"), nullptr, this));
        auto* group = new SorvelRowGroup(std::nullopt, this);
        rows_ = new SorvelKeyedBox(Qt::Vertical, group);
        group->addRow(rows_);
        layout()->addWidget(group);
    }
    rows_->setRows(
        listed, [](const ProcessingGeneration& generation) { return generation.id; },
        [](const ProcessingGeneration& generation) {
            auto* row = new GenerationRow;
            row->set(generation);
            return row;
        },
        [](GenerationRow& row, const ProcessingGeneration& generation) { row.set(generation); });
}

} // namespace sorvel

#include "moc_GenerationProgressWidget.cpp"
