#include "SorvelFeatureDashboard/Cards/GenerationProgressWidget.h"

#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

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
        if (!(total > 0 && generation.progressDone() >= total))
            running << generation;
    }
    std::stable_sort(running.begin(), running.end(), [](const ProcessingGeneration& a, const ProcessingGeneration& b) {
        if (a.startedAt != b.startedAt)
            return a.startedAt > b.startedAt;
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
    return generationType;
}

QString GenerationProgressWidget::progressText(const ProcessingGeneration& generation)
{
    const qint64 total = generation.progressTotal();
    if (total < 1)
        return localized("Working...");
    const qint64 whole = qint64((long double)doneWithin(generation, total) * 100 / total);
    return formatPercent(double(whole) / 100.0);
}

double GenerationProgressWidget::progressFraction(const ProcessingGeneration& generation)
{
    const qint64 divisor = std::max<qint64>(generation.progressTotal(), 1);
    return double(doneWithin(generation, divisor)) / double(divisor);
}

GenerationProgressWidget::GenerationProgressWidget(const QList<ProcessingGeneration>& generations, QWidget* parent)
    : QWidget(parent)
{
    const QList<ProcessingGeneration> running = shown(generations);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (running.isEmpty()) {
        hide();
        return;
    }
    column->addWidget(new SorvelSectionHeader(localized("Processing"), nullptr, this));
    auto* group = new SorvelRowGroup(std::nullopt, this);
    for (const ProcessingGeneration& generation : running) {
        auto* row = new QWidget(group);
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(16, 12, 16, 12);
        stack->setSpacing(4);
        auto* name = new ThemedText(generation.fileName,
                                    [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                                    C::textPrimary(), row);
        name->setMaximumLines(1);
        stack->addWidget(name);
        auto* detail = new ThemedText(typeTitle(generation.generationType) + QStringLiteral(" \u00B7 ") + progressText(generation),
                                      [] { return T::footnote().font(); }, C::textSecondary(), row);
        stack->addWidget(detail);
        stack->addSpacing(4);
        stack->addWidget(new SorvelProgressBar(progressFraction(generation), SorvelProgressBar::Tone::brand, row));
        group->addRow(row);
    }
    column->addWidget(group);
}

} // namespace sorvel

#include "moc_GenerationProgressWidget.cpp"
