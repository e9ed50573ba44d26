#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Library/BookMap.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"
#include "SorvelFeaturePlan/BookMap/SectionQuizStarter.h"
#include "SorvelFeaturePlan/Reading/MapReadSession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace sorvel {

class Clock;
class PreferencesStore;
class SetFilesRepository;
class SubjectPlanRepository;
struct PlanFeatureDependencies;

// The Book map of one subject: its load phase, the built map, the open section sheet and what the
// sheet's actions lead to (reading the section, starting its plan task, a quiz made from it).
class SectionMapViewModel : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Case { loaded, loading, unavailable };
        Case phase = Case::loading;
        QList<CoverageUnitsFile> files{};

        static Phase loaded(QList<CoverageUnitsFile> files) { return {Case::loaded, std::move(files)}; }
        static Phase loading() { return {}; }
        static Phase unavailable() { return {Case::unavailable, {}}; }
        bool isLoaded() const { return phase == Case::loaded; }
        bool operator==(const Phase&) const = default;
    };

    struct SheetAction {
        enum class Case { read, quiz, openQuiz };
        Case action = Case::read;
        SectionMapSelection selection{};
        QString quizId{};

        static SheetAction read(SectionMapSelection s) { return {Case::read, std::move(s), {}}; }
        static SheetAction quiz(SectionMapSelection s) { return {Case::quiz, std::move(s), {}}; }
        static SheetAction openQuiz(QString id) { return {Case::openQuiz, {}, std::move(id)}; }
        bool operator==(const SheetAction&) const = default;
    };

    using StartTask = std::function<void(const SubjectPlanTask&)>;
    static constexpr std::chrono::seconds defaultQuizWait{180};

    SectionMapViewModel(const PlanFeatureDependencies& dependencies, QString setId,
                        std::function<void(const QString&)> openQuiz, std::shared_ptr<Clock> clock,
                        QObject* parent = nullptr);
    // With the starter given directly (or none).
    SectionMapViewModel(QString setId, std::shared_ptr<SubjectPlanRepository> repository,
                        std::shared_ptr<SetFilesRepository> setFiles, std::optional<SectionQuizStarter> quizStarter,
                        std::function<void(const QString&)> openQuiz, std::shared_ptr<Clock> clock,
                        QObject* parent = nullptr);
    ~SectionMapViewModel() override;

    const Phase& phase() const { return phase_; }
    // Whether a read of the map was ever started.
    bool hasStartedLoading() const { return loadGeneration_ > 0; }
    const std::optional<SectionMapSelection>& selection() const { return selection_; }
    void setSelection(std::optional<SectionMapSelection> selection);
    const std::optional<MapSectionRead>& reading() const { return reading_; }
    const std::optional<QString>& quizUnitId() const { return quizUnitId_; }
    const std::optional<QString>& toast() const { return toast_; }
    // Counts the toasts posted, so that the same words posted again are shown again.
    int toastPosts() const { return toastPosts_; }
    const std::optional<QString>& readyQuizId() const { return readyQuizId_; }
    void clearReadyQuiz();
    const QHash<QString, QString>& fileNames() const { return fileNames_; }
    const QSet<QString>& questionBankFiles() const { return questionBankFiles_; }
    const QList<SetFile>& listedFiles() const { return listedFiles_; }
    bool isShowing() const { return isShowing_; }
    void setShowing(bool showing) { isShowing_ = showing; }
    void setQuizWait(std::chrono::nanoseconds wait) { quizWait_ = wait; }
    const QString& setId() const { return setId_; }
    // Where the map's browser keeps its open chapters (none when built without the bundle).
    const std::shared_ptr<PreferencesStore>& preferences() const { return preferences_; }

    void load(std::function<void()> done = {});
    BookMap bookMap(const QList<SubjectPlanTask>& tasks, const QSet<QString>& due, bool plannerOn);
    void requestSheetAction(const SheetAction& action, const QList<SubjectPlanTask>& tasks, const StartTask& onStartTask);
    void performSheetAction(const QList<SubjectPlanTask>& tasks, std::optional<qint64> observedGeneration,
                            const StartTask& onStartTask);
    void startSectionQuiz(const SectionMapSelection& selection, const QList<SubjectPlanTask>& tasks,
                          const StartTask& onStartTask);
    // The toast's time starts once its host shows it (`toastShown`).
    void showToast(const QString& text);
    void toastShown();
    void endReading();
    void openReadyQuiz();
    // How many times the map was built (a kept map is not rebuilt for an equal input).
    int buildCount() const { return buildCount_; }

signals:
    // After every change of what the getters read.
    void changed();

private:
    TaskHandle spawn(std::function<void()> flow);
    void setQuizUnitId(std::optional<QString> id);
    void quizOutcome(const SectionQuizStarter::Outcome& outcome);

    QString setId_;
    std::shared_ptr<SubjectPlanRepository> repository_;
    std::shared_ptr<SetFilesRepository> setFiles_;
    std::optional<SectionQuizStarter> quizStarter_;
    std::function<void(const QString&)> openQuiz_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<PreferencesStore> preferences_;
    Phase phase_;
    std::optional<SectionMapSelection> selection_;
    std::optional<MapSectionRead> reading_;
    std::optional<QString> quizUnitId_;
    std::optional<QString> toast_;
    bool toastTimed_ = false;
    int toastPosts_ = 0;
    std::optional<QString> readyQuizId_;
    QHash<QString, QString> fileNames_;
    QSet<QString> questionBankFiles_;
    QList<SetFile> listedFiles_;
    std::optional<std::pair<BookMapInput, BookMap>> builtMap_;
    std::optional<SheetAction> sheetAction_;
    bool isShowing_ = false;
    std::chrono::nanoseconds quizWait_{defaultQuizWait};
    qint64 loadGeneration_ = 0;
    int buildCount_ = 0;
    TaskHandle quizTask_;
    TaskHandle toastTask_;
    TaskBag tasks_;
};

} // namespace sorvel
