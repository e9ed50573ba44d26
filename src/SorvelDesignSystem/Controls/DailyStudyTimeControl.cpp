#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"

#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("DailyStudyTimeControl", text);
}

constexpr int customIndex = 4;

// The standard stepper, showing the duration of its value followed by " a day". The learner may
// also type an amount, as into any spin box of the desktop: "95", "1:35", "1 hr 35 min", "1.5 h"
// (a bare number up to 8 is hours, above it minutes), taken to the nearest quarter hour within
// the range once the entry ends (Return, Tab).
class DurationStepper : public QDoubleSpinBox {
public:
    explicit DurationStepper(QWidget* parent) : QDoubleSpinBox(parent)
    {
        setRange(0.5, 8);
        setSingleStep(0.25);
        setDecimals(2);
        setAccelerated(false);
        // The value changes when the entry ends, not at each digit (the text would be rewritten
        // under the learner's fingers).
        setKeyboardTracking(false);
    }

    QString textFromValue(double value) const override
    {
        return localized("%1 a day").arg(DailyStudyTimeControl::durationText(value));
    }
    double valueFromText(const QString& text) const override
    {
        const std::optional<double> hours = DailyStudyTimeControl::typedHours(text);
        return hours ? std::clamp(*hours, minimum(), maximum()) : value();
    }
    QValidator::State validate(QString& text, int&) const override
    {
        for (const QChar c : text)
            if (!c.isLetterOrNumber() && !c.isSpace() && c != QLatin1Char(':') && c != QLatin1Char('.') && c != QLatin1Char(','))
                return QValidator::Invalid;
        const std::optional<double> hours = DailyStudyTimeControl::typedHours(text);
        return hours && *hours >= minimum() && *hours <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // An amount out of the range is taken to its nearest end; what says no amount, back to the value.
    void fixup(QString& text) const override
    {
        const std::optional<double> hours = DailyStudyTimeControl::typedHours(text);
        text = textFromValue(hours ? std::clamp(*hours, minimum(), maximum()) : value());
    }
};

} // namespace

const QList<DailyStudyTimeControl::Preset>& DailyStudyTimeControl::presets()
{
    static const QList<Preset> table{{0.5, localized("30 min")}, {1, localized("1 hr")}, {1.5, localized("1.5 hr")}, {2, localized("2 hr")}};
    return table;
}

QString DailyStudyTimeControl::label(double hours)
{
    for (const Preset& preset : presets())
        if (preset.hours == hours)
            return preset.label;
    return durationText(hours);
}

std::optional<double> DailyStudyTimeControl::typedHours(const QString& typed)
{
    // The unit words as this language writes them in the amounts shown, and as typed for short.
    const auto unitOf = [](const char* format) { return localized(format).remove(QStringLiteral("%1")).trimmed().toLower(); };
    const QString hourWord = unitOf("%1 hr");
    const QString minuteWord = unitOf("%1 min");
    const QString text = typed.trimmed().toLower().replace(QLatin1Char(','), QLatin1Char('.'));
    double minutes = 0;
    bool any = false;
    bool unitless = false;
    if (const QRegularExpressionMatch clock = QRegularExpression(QStringLiteral("^(\\d+):(\\d{1,2})\\b")).match(text); clock.hasMatch()) {
        minutes = clock.captured(1).toDouble() * 60 + clock.captured(2).toDouble();
        any = true;
    } else {
        static const QRegularExpression part(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*([^\\d\\s.]*)"));
        for (QRegularExpressionMatchIterator parts = part.globalMatch(text); parts.hasNext();) {
            const QRegularExpressionMatch match = parts.next();
            const double number = match.captured(1).toDouble();
            const QString unit = match.captured(2);
            any = true;
            if (unit == hourWord || unit.startsWith(QLatin1Char('h')))
                minutes += number * 60;
            else if (unit == minuteWord || unit.startsWith(QLatin1Char('m')))
                minutes += number;
            else {
                minutes += number;
                unitless = true;
            }
        }
        // A number alone is hours while it could be a day's hours, else minutes.
        if (unitless && minutes <= 8)
            minutes *= 60;
    }
    if (!any || !std::isfinite(minutes))
        return std::nullopt;
    return std::round(minutes / 15) * 15 / 60;
}

QString DailyStudyTimeControl::durationText(double hours)
{
    const qint64 minutes = std::llround(hours * 60); // halves away from zero
    if (minutes <= 59)
        return localized("%1 min").arg(minutes);
    if (minutes % 60 == 0)
        return localized("%1 hr").arg(minutes / 60);
    return localized("%1 hr %2 min").arg(minutes / 60).arg(minutes % 60);
}

DailyStudyTimeControl::DailyStudyTimeControl(Binding<std::optional<double>> hours, Binding<bool> customOpen, QWidget* parent)
    : QWidget(parent), hours_(std::move(hours)), customOpen_(std::move(customOpen))
{
    QStringList titles;
    for (const Preset& preset : presets())
        titles << preset.label;
    //: Daily study time option: a custom amount
    titles << localized("Custom");
    picker_ = new SorvelSegmentedControl(titles, Binding<int>{[this] { return selection(); }, [this](const int& i) { choose(i); }},
                                         SorvelSegmentedControl::Appearance::bordered, this);
    picker_->setAccessibleName(localized("Daily study time"));

    stepper_ = new DurationStepper(this);
    connect(stepper_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (hours_.get() != value) {
            hours_.set(value);
            refresh();
        }
    });
    onThemeChange(stepper_, [this] {
        const QFont font = Theme::Typography::body().font();
        stepper_->setFont(font);
        QPalette palette = stepper_->palette();
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(role, Theme::Colors::textPrimary().current());
        palette.setColor(QPalette::Base, Theme::Colors::surface().current());
        for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Window})
            palette.setColor(role, Theme::Colors::surfaceMuted().current());
        stepper_->setPalette(palette);
        // Room for the longest label ("7 hr 45 min a day") and the arrows.
        stepper_->setMinimumWidth(QFontMetrics(font).horizontalAdvance(stepper_->textFromValue(7.75)) + 48);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(picker_);
    layout->addWidget(stepper_, 0, Qt::AlignLeading);
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        picker_->setObjectName(name + QStringLiteral(".picker"));
        stepper_->setObjectName(name + QStringLiteral(".stepper"));
    });
    refresh();
}

int DailyStudyTimeControl::selection() const
{
    const std::optional<double> hours = hours_.get();
    if (!hours)
        return -1;
    if (customOpen_.get())
        return customIndex;
    for (int i = 0; i < presets().size(); ++i)
        if (presets()[i].hours == *hours)
            return i;
    return customIndex;
}

void DailyStudyTimeControl::choose(int index)
{
    if (index < 0)
        return;
    if (index == customIndex) {
        customOpen_.set(true);
        if (!hours_.get())
            hours_.set(0.75);
    } else {
        customOpen_.set(false);
        hours_.set(presets()[index].hours);
    }
    refresh();
}

void DailyStudyTimeControl::refresh()
{
    picker_->refresh();
    const std::optional<double> hours = hours_.get();
    const bool showsStepper = hours && selection() == customIndex;
    if (showsStepper) {
        const QSignalBlocker quiet(stepper_);
        stepper_->setValue(*hours);
    }
    stepper_->setVisible(showsStepper);
}

} // namespace sorvel
