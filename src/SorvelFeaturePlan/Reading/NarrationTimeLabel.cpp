#include "SorvelFeaturePlan/Reading/NarrationTimeLabel.h"

#include <QCoreApplication>
#include <cmath>

namespace sorvel::NarrationTimeLabel {

QString format(qint64 milliseconds)
{
    const qint64 s = std::max<qint64>(0, milliseconds / 1000);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return two(s / 60) + u':' + two(s % 60);
    return QString::number(s / 3600) + u':' + two((s % 3600) / 60) + u':' + two(s % 60);
}

QString text(qint64 elapsedMs, qint64 durationMs, bool isGenerating)
{
    if (durationMs < 1)
        return isGenerating ? QCoreApplication::translate("Plan", "This can take a minute on first use.")
                            : QCoreApplication::translate("Plan", "Tap play to start.");
    return format(elapsedMs) + QStringLiteral(" / ") + format(durationMs);
}

int percentage(double progress)
{
    if (std::isnan(progress) || progress <= 0)
        return 0;
    return progress >= 1 ? 100 : int(progress * 100);
}

} // namespace sorvel::NarrationTimeLabel
