#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/SetFiles/SectionDatesRouteGate.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class SubjectPlanRepository;

// One change of a section's schedule the learner can ask for.
struct SectionHoldAction {
    enum class Kind { bury, finishBy, suspend, resume, unbury, clearDates };
    Kind kind = Kind::suspend;
    // The day key of bury and finishBy.
    QString day{};

    static SectionHoldAction bury(QString day) { return {Kind::bury, std::move(day)}; }
    static SectionHoldAction finishBy(QString day) { return {Kind::finishBy, std::move(day)}; }
    static SectionHoldAction suspend() { return {Kind::suspend, {}}; }
    static SectionHoldAction resume() { return {Kind::resume, {}}; }
    static SectionHoldAction unbury() { return {Kind::unbury, {}}; }
    static SectionHoldAction clearDates() { return {Kind::clearDates, {}}; }
    bool operator==(const SectionHoldAction&) const = default;
};

// One quick bury choice: n days after today.
struct SectionBuryChoice {
    qint64 days = 0;
    QString day{};
    bool operator==(const SectionBuryChoice&) const = default;
};

// A section with its file's schedule record and the study calendar.
struct SectionHoldTarget {
    CoverageUnit unit{};
    SectionScheduleSource source{};
    SetFileStudyCalendar calendar{};

    // The section's own row (the file's dates are not part of it).
    std::optional<SectionScheduleRow> row() const { return source.row(unit.pageStart, unit.pageEnd); }
    SetFileSchedule schedule() const { return SectionScheduleRow::asFileSchedule(row(), source.id); }
    bool isBuriedIntoFuture() const;
    std::optional<QString> earliestFinishBy() const;
    std::optional<QString> latestBuriedUntil() const;
    SetFileStudyCalendar::Window buryRange() const { return calendar.finishByBounds(earliestFinishBy()); }
    QList<SectionBuryChoice> buryChoices() const;
    std::optional<QString> buryLimitIfNoneFits() const;
    QString dateLabel(const QString& dayKey) const;
    // The title, or the page label of an untitled section.
    QString name() const;

    bool operator==(const SectionHoldTarget&) const = default;
};

struct SectionHoldUndo {
    QUuid id{};
    QString message{};
    std::optional<SectionSchedulePatch> inverse{};
    bool operator==(const SectionHoldUndo&) const = default;
};

// The section holds of one subject: each action is one schedule patch, undoable for 6 seconds.
// Lives on the GUI thread; writes run on the worker pool, one at a time.
class SectionHoldsViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds undoLifetime{6};
    static constexpr std::chrono::seconds toastLifetime{4};

    SectionHoldsViewModel(QString setId, std::shared_ptr<SubjectPlanRepository> repository, std::shared_ptr<Clock> clock,
                          std::shared_ptr<SectionDatesRouteGate> gate = nullptr, QObject* parent = nullptr);
    ~SectionHoldsViewModel() override;

    const QList<SectionScheduleSource>& sources() const { return sources_; }
    bool saving() const { return saving_; }
    const std::optional<SectionHoldUndo>& undo() const { return undo_; }
    bool undoSending() const { return undoSending_; }
    // The Undo's time ran out while the keyboard held it.
    bool undoOverdue() const { return undoHold_.overdue(); }
    const std::optional<QString>& toast() const { return toast_; }
    int refreshRevision() const { return refreshRevision_; }

    bool isAvailable(const QList<CoverageUnitsFile>& files) const;
    // The shared route gate closed: no subject offers section dates now.
    bool isGateMissing() const { return gate_->isMissing(); }
    std::optional<SectionHoldTarget> target(const SectionMapSelection& selection, const QList<CoverageUnitsFile>& files,
                                            const SetFileStudyCalendar& calendar) const;

    // Each `done` runs on the GUI thread when the work has ended (also when nothing was sent).
    void load(std::function<void()> done = {});
    void apply(const SectionHoldAction& action, const SectionHoldTarget& target, std::function<void()> done = {});
    void sendUndo(std::function<void()> done = {});
    // The keyboard is on the Undo line (or left it): the offer stays meanwhile, and goes as it is
    // let go if its time ran out.
    void holdUndo(bool held);
    // The Undo, or the toast, came on screen: its time runs from now (once each).
    void undoShown();
    void toastShown();

    static SectionSchedulePatch patch(const SectionHoldAction& action, const SectionHoldTarget& target);
    static QString toastText(const SectionHoldAction& action, const SectionHoldTarget& target);

signals:
    // After every change of what the getters read, the route gate closing included.
    void changed();

private:
    struct Context {
        QPointer<SectionHoldsViewModel> model;
        std::shared_ptr<SubjectPlanRepository> repository;
        std::shared_ptr<SectionDatesRouteGate> gate;
        QString setId;
    };
    Context context();
    TaskHandle spawn(std::function<void()> flow);
    static void loadFlow(const Context& context, qint64 remembered);
    // Marks a send under way; none while another one runs.
    std::optional<qint64> beginSend();
    // Blocking, on the pool: sends one patch begun with `remembered` (none: nothing is sent); true
    // when the server took it. A hold or its undo is not stopped by the model's release.
    static bool sendFlow(const Context& context, const SectionSchedulePatch& patch, std::optional<qint64> remembered);
    void showUndo(SectionHoldUndo undo);
    void showToast(const QString& text);
    void setUndo(std::optional<SectionHoldUndo> undo);
    void setSaving(bool saving);
    void setUndoSending(bool sending);
    void raiseRefresh();

    QString setId_;
    std::shared_ptr<SubjectPlanRepository> repository_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<SectionDatesRouteGate> gate_;
    QList<SectionScheduleSource> sources_;
    bool saving_ = false;
    std::optional<SectionHoldUndo> undo_;
    bool undoSending_ = false;
    ExpiryHold undoHold_;
    bool undoTimed_ = false;
    bool toastTimed_ = false;
    std::optional<QString> toast_;
    int refreshRevision_ = 0;
    qint64 writes_ = 0;
    TaskHandle toastTask_;
    TaskHandle undoTask_;
    TaskBag tasks_;
};

} // namespace sorvel
