#pragma once

#include "SorvelDesignSystem/Support/Painting.h"

#include <QWidget>
#include <optional>

class QDoubleSpinBox;

namespace sorvel {

class SorvelSegmentedControl;
class ThemedText;

// How much a day the learner can study: four presets and Custom, and while Custom is the choice
// a stepper in quarter hours from half an hour to eight hours. The hours and the Custom flag live
// in the caller's bindings.
class DailyStudyTimeControl : public QWidget {
    Q_OBJECT
public:
    struct Preset {
        double hours;
        QString label;
    };

    DailyStudyTimeControl(Binding<std::optional<double>> hours, Binding<bool> customOpen, QWidget* parent = nullptr);

    // "30 min", "1 hr", "1.5 hr", "2 hr", in display order; looked up once.
    static const QList<Preset>& presets();
    // The preset's label when the hours equal one exactly, else the duration text.
    static QString label(double hours);
    // "45 min", "2 hr", "2 hr 15 min" (minutes rounded half away from zero).
    static QString durationText(double hours);
    // What the learner typed into the stepper, in hours to the nearest quarter hour: "95" and
    // "95 min" (a bare number up to 8 is hours), "1:35", "1 hr 35 min", "1.5 h", the shown text
    // itself; none when it holds no amount. Not yet kept within the stepper's range.
    static std::optional<double> typedHours(const QString& typed);
    // The same amount in minutes as typed, neither rounded nor kept within a range.
    static std::optional<double> typedMinutes(const QString& typed);

    SorvelSegmentedControl* picker() const { return picker_; }
    QDoubleSpinBox* stepper() const { return stepper_; }
    // The line under the stepper, shown with it: the amounts it keeps, or that an amount typed was
    // kept as another.
    ThemedText* adjustedNote() const { return adjusted_; }
    // Reads the bindings again (after the caller changed them).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // -1: nothing chosen; 0 to 3: a preset; 4: Custom.
    int selection() const;
    void choose(int index);
    void tellWhatWasKept(const QString& typed);
    void tellTheRule();
    // Whether `typed` is taken as another amount than it says.
    bool keptAsAnother(const QString& typed) const;

    Binding<std::optional<double>> hours_;
    Binding<bool> customOpen_;
    SorvelSegmentedControl* picker_ = nullptr;
    QDoubleSpinBox* stepper_ = nullptr;
    ThemedText* adjusted_ = nullptr;
    // What the learner typed into the stepper since its entry last ended.
    std::optional<QString> typed_;
};

} // namespace sorvel
