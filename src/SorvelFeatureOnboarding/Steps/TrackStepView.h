#pragma once

#include "SorvelFeatureOnboarding/Steps/OnboardingStepContext.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QScrollArea;

namespace sorvel {

class ChipSelectionGrid;
class DailyTimeSection;
class FullWidthChipSelection;
class OnboardingGoalDateView;
class SorvelButton;
class ThemedText;
struct ChipChoice;

// What the learner studies for (the "Goal" step): a class or degree, an exam, or just to learn,
// then the goal text of that track (the exam with chips of known exams). A curriculum or exam the
// upload supplied shows as a compact card with "Change". A learner without materials also sets the
// exam date and the daily time here, and may start over with an upload. Writes only the draft.
class TrackStepView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        OnboardingStepContext context;
        std::function<void()> onChooseMaterials;
    };

    explicit TrackStepView(Inputs inputs, QWidget* parent = nullptr);
    ~TrackStepView() override;

    void refresh();
    // The chips' options: subtitles only until a track is chosen.
    static QList<ChipChoice> trackOptions(const OnboardingDraft& draft);
    static QList<ChipChoice> examOptions();
    static std::optional<QString> curriculumLabel(const OnboardingDraft& draft);

    QLineEdit* goalField() const { return field_; }
    ChipSelectionGrid* examChips() const { return exams_; }
    FullWidthChipSelection* trackChips() const { return tracks_; }
    bool showsCurriculumCard() const { return hasCurriculum_; }
    // Whether "Start over with an upload" would clear something the learner gave here (a goal, an
    // exam date, a daily time): it then asks first.
    bool startingOverDropsAnswers() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void appear();
    void changeCurriculum();
    // Return in the goal text: the keyboard goes on to the next control.
    void finishGoalText();
    void writeGoalText(const QString& text);
    void writeExamChip(const std::optional<QString>& value);
    void scrollToGoalCardSoon();

    Inputs in_;
    bool hasCurriculum_ = false;
    std::optional<OnboardingStudyTrack> shownTrack_;
    QScrollArea* scroll_;
    QWidget* curriculumCard_;
    ThemedText* curriculumName_;
    QWidget* question_;
    FullWidthChipSelection* tracks_;
    QWidget* goalCard_;
    ThemedText* goalHeading_;
    ChipSelectionGrid* exams_;
    QLineEdit* field_;
    ThemedText* uploadNote_;
    OnboardingGoalDateView* goalDate_;
    SorvelButton* startOver_;
    QWidget* goBackNote_;
    DailyTimeSection* dailyTime_;
    struct Scroll;
    std::unique_ptr<Scroll> scrollTask_;
};

} // namespace sorvel
