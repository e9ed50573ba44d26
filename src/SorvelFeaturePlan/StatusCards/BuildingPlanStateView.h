#pragma once

#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildMetadata.h"
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class BuildingQuizRow;

class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

// What the building state shows, as the plan home's view model gives it on each redraw.
struct BuildingPlanState {
    PlanBuildStage stage = PlanBuildStage::building;
    std::optional<QList<SetFile>> studyBuildFiles{};
    QList<PlanBuildStep> steps{};
    std::optional<QString> buildTimeNote{};
    double buildElapsedSeconds = 0;
    bool isBuildActive = false;
    QList<Quiz> readyWarmupQuizzes{};
    std::optional<SubjectBuildMetadata> buildMetadata{};
    PlanBuildSteps::IngestMap buildIngest{};
    QSet<QString> warmupOpenedIds{};
    bool isLoading = false;
};

// The plan home's content while a subject has no usable plan yet: the four build steps, the files
// and how far each is read, the time left, the quick quizzes ready now, the way to the documents,
// and "Try again" when the build stalled or has run ten minutes. It keeps no state but the last
// status line, so that a change of it (not the first display) is announced.
class BuildingPlanStateView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // Opens a tab of the subject: "documents", or "quizzes" with a quiz id.
        std::function<void(const QString& tab, const std::optional<QString>& quizId)> openTab;
        std::function<void()> loadPlan;
    };

    // The retry appears after this long.
    static constexpr double retryAfterSeconds = 600;

    BuildingPlanStateView(BuildingPlanState state, Actions actions, QWidget* parent = nullptr);

    void setState(BuildingPlanState state);
    // The number of questions a quick quiz shows.
    static qint64 questionCount(const Quiz& quiz);
    // The accessibility label of a step: label, count and note, those present, joined by ", ".
    static QString stepAccessibleLabel(const PlanBuildStep& step);
    // "Try again", while it is offered.
    SorvelButton* retryButton() const;

private:
    void build();
    void rebuild();
    QWidget* makeInfo();
    BuildingQuizRow* makeQuizRow(const Quiz& quiz);
    void showQuiz(BuildingQuizRow& row, const Quiz& quiz) const;

    BuildingPlanState state_;
    Actions actions_;
    std::optional<QString> announcedLine_;
    QVBoxLayout* layout_ = nullptr;
    QVBoxLayout* infoSlot_ = nullptr;
    QWidget* info_ = nullptr;
    QWidget* quizzes_ = nullptr;
    // The quick quizzes' rows, by quiz.
    SorvelKeyedBox* quizRows_ = nullptr;
    SorvelButton* documents_ = nullptr;
    SorvelButton* retry_ = nullptr;
};

} // namespace sorvel
