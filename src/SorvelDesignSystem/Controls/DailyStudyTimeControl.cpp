#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"

#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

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
    void stepBy(int steps) override
    {
        QDoubleSpinBox::stepBy(steps);
        if (onStep)
            onStep();
    }

    // An arrow (or its key) stepped the amount.
    std::function<void()> onStep;
    QLineEdit* field() const { return lineEdit(); }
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
    const std::optional<double> minutes = typedMinutes(typed);
    if (!minutes)
        return std::nullopt;
    return std::round(*minutes / 15) * 15 / 60;
}

std::optional<double> DailyStudyTimeControl::typedMinutes(const QString& typed)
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
    return minutes;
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

    auto* stepper = new DurationStepper(this);
    stepper_ = stepper;
    connect(stepper_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (hours_.get() != value) {
            // An amount stepped or typed is Custom's, also where it equals a preset: Custom stays
            // chosen, with the stepper and what it says of the amount.
            if (!customOpen_.get())
                customOpen_.set(true);
            hours_.set(value);
            refresh();
        }
    });
    // Under the stepper, what it can keep; an amount typed that it cannot keep as it is (not a
    // quarter hour, out of the range) is taken as the nearest it can, and the line says so until
    // the amount changes again.
    adjusted_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); }, Theme::Colors::textSecondary(), this);
    adjusted_->setWrap(true);
    tellTheRule();
    connect(stepper->field(), &QLineEdit::textEdited, this, [this](const QString& text) { typed_ = text; });
    connect(stepper_, &QAbstractSpinBox::editingFinished, this, [this] {
        if (const std::optional<QString> typed = std::exchange(typed_, std::nullopt))
            tellWhatWasKept(*typed);
    });
    stepper->onStep = [this] {
        typed_.reset();
        tellTheRule();
    };
    // Return would also save the sheet the control is in: over an amount kept as another, it only
    // ends the entry, so the learner reads what is kept before saving it.
    stepper_->installEventFilter(this);
    stepper->field()->installEventFilter(this);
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
    layout->addWidget(adjusted_);
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        picker_->setObjectName(name + QStringLiteral(".picker"));
        stepper_->setObjectName(name + QStringLiteral(".stepper"));
        adjusted_->setObjectName(name + QStringLiteral(".adjusted"));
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

bool DailyStudyTimeControl::keptAsAnother(const QString& typed) const
{
    const std::optional<double> minutes = typedMinutes(typed);
    const std::optional<double> hours = typedHours(typed);
    if (!minutes || !hours)
        return false;
    return std::llround(*minutes) != std::llround(std::clamp(*hours, stepper_->minimum(), stepper_->maximum()) * 60);
}

bool DailyStudyTimeControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && typed_ && keptAsAnother(*typed_)) {
            // Taken first: the entry's end below may see to the typing itself.
            const QString typed = *std::exchange(typed_, std::nullopt);
            stepper_->interpretText();
            tellWhatWasKept(typed);
            stepper_->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DailyStudyTimeControl::tellTheRule()
{
    adjusted_->setText(localized("Quarter hours from %1 to %2.")
                           .arg(durationText(stepper_->minimum()), durationText(stepper_->maximum())));
}

void DailyStudyTimeControl::tellWhatWasKept(const QString& typed)
{
    const std::optional<double> minutes = typedMinutes(typed);
    if (!minutes || std::llround(*minutes) == std::llround(stepper_->value() * 60))
        return tellTheRule();
    adjusted_->setText(localized("%1 is kept as %2: quarter hours from %3 to %4.")
                           .arg(durationText(*minutes / 60), durationText(stepper_->value()),
                                durationText(stepper_->minimum()), durationText(stepper_->maximum())));
}

void DailyStudyTimeControl::choose(int index)
{
    if (index < 0)
        return;
    typed_.reset();
    tellTheRule();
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
    adjusted_->setVisible(showsStepper);
}

} // namespace sorvel
