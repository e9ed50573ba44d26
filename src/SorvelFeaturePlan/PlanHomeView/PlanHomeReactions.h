#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class AddAllToPlanModel;
class Clock;
class FocusesViewModel;
class PlanHomeReads;
class PlanHomeViewModel;
class SectionHoldsViewModel;
class SectionMapViewModel;

// The plan home's models: the plan itself and its four companions. The screen owns them and the
// helpers that hold this, and makes the models first, so they outlive every helper. A helper given
// none of a companion leaves its part out.
struct PlanHomeModels {
    PlanHomeViewModel* viewModel = nullptr;
    SectionMapViewModel* sectionMap = nullptr;
    FocusesViewModel* focuses = nullptr;
    SectionHoldsViewModel* holds = nullptr;
    AddAllToPlanModel* addAll = nullptr;
};

// What keeps the plan home current without the learner asking: the first load and the payload the
// screen was opened with, the refresh token, the saved changes of the companion models (each
// revision acted on once), the build clock while the application is active, the foreground
// refresh, and the live projection paused while a reading covers the plan.
//
// Lives on the GUI thread beside the screen. Work tied to the screen's presence (the revision
// reactions, the build clock) ends at disappear() or when its key changes; what a change starts
// (a foreground refresh, a resume) runs on.
class PlanHomeReactions : public QObject {
    Q_OBJECT
public:
    using ConsumePayload = std::function<void()>;

    // The passes of a plan re-read after a schedule change, measured from its start.
    static constexpr std::array<std::chrono::seconds, 3> rereadOffsets{std::chrono::seconds(0), std::chrono::seconds(3),
                                                                      std::chrono::seconds(7)};

    // `hasDocuments`: the screen has the documents bundle, without which no reading opens over it.
    PlanHomeReactions(PlanHomeModels models, std::shared_ptr<Clock> clock, bool hasDocuments,
                      QObject* parent = nullptr);
    ~PlanHomeReactions() override;

    // The screen came on screen: resumes the live plan (or loads it along with the payload), acts on
    // revisions saved while it was away and runs the build clock when the application is active.
    void appear(bool applicationActive);
    // The screen went away: ends the revision reactions and the build clock.
    void disappear();
    // A new payload (also at appearance): the plan is loaded first when none is shown, then a
    // start-next request or a named task is taken up and the payload consumed. A payload naming
    // neither is left alone.
    void setPayload(const std::optional<SubjectTabPayload>& payload, ConsumePayload onConsumePayload);
    // The application became active or left the foreground.
    void setApplicationActive(bool active);

    int handledFocusRevision() const { return handledFocusRevision_; }
    int handledHoldRevision() const { return handledHoldRevision_; }
    qint64 handledAddAllRevision() const { return handledAddAllRevision_; }
    // A plan task's or a Book map section's reading is open over the plan.
    bool readingOpen() const;
    bool buildClockRunning() const { return buildClock_.isValid() && !buildClock_.isCancelled(); }

    // Reads the plan at once and again 3 s and 7 s after the start, applying each snapshot (a failed
    // read is dropped), and reloads the Book map once after the first read. `done` runs on this
    // thread when the passes are over (not when cancelled).
    TaskHandle refreshAfterScheduleChange(std::function<void()> done = {});

signals:
    // A re-read after a schedule change finished its last pass.
    void scheduleRefreshFinished();

private:
    void focusRevisionChanged();
    void holdRevisionChanged();
    void addAllRevisionChanged();
    void readingChanged();
    // One keyed re-read per revision source: a newer revision of the same source replaces its run.
    void reactToRevision(int revision, int& handled, TaskHandle& run);
    void runPayload(std::optional<SubjectTabPayload> payload, ConsumePayload onConsumePayload);

    PlanHomeModels models_;
    std::shared_ptr<Clock> clock_;
    bool hasDocuments_ = false;
    bool shown_ = false;
    bool applicationActive_ = false;
    bool readingOpen_ = false;
    int handledFocusRevision_ = 0;
    int handledHoldRevision_ = 0;
    qint64 handledAddAllRevision_ = 0;
    // Ends a keyed add-all run whose key moved on.
    qint64 addAllRun_ = 0;
    qint64 payloadRun_ = 0;
    TaskHandle focusRefresh_;
    TaskHandle holdRefresh_;
    TaskHandle buildClock_;
    TaskBag tasks_;
};

// Runs `done` on the GUI thread once `busy` of `object` is false: at once when it is, else at the
// first `changed` signal after which it is (never when `context` or `object` went first).
template <class Object>
void whenCleared(Object* object, bool (Object::*busy)() const, void (Object::*changed)(), QObject* context,
                 std::function<void()> done)
{
    if (!object || !(object->*busy)()) {
        done();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(object, changed, context, [object, busy, connection, done = std::move(done)] {
        if ((object->*busy)())
            return;
        QObject::disconnect(*connection);
        done();
    });
}

// Runs `done` once the plan read in progress (if any) has ended.
void whenPlanReadEnds(PlanHomeReads* reads, QObject* context, std::function<void()> done);

} // namespace sorvel
