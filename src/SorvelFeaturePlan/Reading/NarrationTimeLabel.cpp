/*
 * Builds the narration's time text and percentages from plain values, without keeping any state.
 */
#include "SorvelFeaturePlan/Reading/NarrationTimeLabel.h"

#include <QCoreApplication>
#include <cmath>

namespace sorvel::NarrationTimeLabel {

QString format(qint64 milliseconds)
{
    // Part seconds are cut off: 59,999 ms reads 00:59, and 3,725,000 ms is 3725 seconds, read as
    // 1:02:05.
    const qint64 s = std::max<qint64>(0, milliseconds / 1000);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s < 3600)
        return two(s / 60) + u':' + two(s % 60);
    return QString::number(s / 3600) + u':' + two((s % 3600) / 60) + u':' + two(s % 60);
}

QString text(qint64 elapsedMs, qint64 durationMs, const ReadingNarrationState& state, bool playing)
{
    // A known length takes precedence over the state, so a paused or failed narration still shows
    // its times; the hints below serve lengths under 1 ms.
    if (durationMs >= 1)
        return format(elapsedMs) + QStringLiteral(" / ") + format(durationMs);
    using Kind = ReadingNarrationState::Kind;
    switch (state.kind) {
    case Kind::preparing:
    case Kind::generating:
        return QCoreApplication::translate("Plan", "This can take a minute on first use.");
    case Kind::ready:
        return playing ? format(elapsedMs) : QCoreApplication::translate("Plan", "Click play to start.");
    case Kind::failed:
        return QCoreApplication::translate("Plan", "Click the speaker to try again.");
    case Kind::idle:
    case Kind::unavailable:
        break;
    }
    return QCoreApplication::translate("Plan", "Click the speaker to hear it read aloud.");
}

int percentage(double progress)
{
    // NaN counts as no progress here. Cutting instead of rounding keeps 0.999 at 99, so 100
    // appears only on completion.
    if (std::isnan(progress) || progress <= 0)
        return 0;
    return progress >= 1 ? 100 : int(progress * 100);
}

} // namespace sorvel::NarrationTimeLabel
