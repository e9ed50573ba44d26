#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Progress/StudyFocuses.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class SubjectPlanRepository;

// Remembers for the running application that the server offers no focuses.
class FocusesRouteGate {
public:
    bool isMissing() const { return missing_.load(); }
    void markMissing() { missing_.store(true); }
    static const std::shared_ptr<FocusesRouteGate>& shared();

private:
    std::atomic<bool> missing_{false};
};

struct FocusSaveOutcome {
    enum class Case { saved, busy, failed };
    Case outcome = Case::saved;
    // The sentence to show, for a failure.
    QString message{};

    static FocusSaveOutcome saved() { return {Case::saved, {}}; }
    static FocusSaveOutcome busy() { return {Case::busy, {}}; }
    static FocusSaveOutcome failed(QString message) { return {Case::failed, std::move(message)}; }
    bool operator==(const FocusSaveOutcome&) const = default;
};

// The study focuses of one subject: read from the server, written back whole against the digest
// read, every failure turned into one sentence. Lives on the GUI thread; repository calls run on
// the worker pool and come back through one GUI step each.
class FocusesViewModel : public QObject {
    Q_OBJECT
public:
    using SaveDone = std::function<void(const FocusSaveOutcome&)>;

    FocusesViewModel(QString setId, std::shared_ptr<SubjectPlanRepository> repository, std::shared_ptr<Clock> clock,
                     std::shared_ptr<FocusesRouteGate> gate = nullptr, QObject* parent = nullptr);
    ~FocusesViewModel() override;

    const std::shared_ptr<Clock>& clock() const { return clock_; }
    const std::optional<StudyFocuses>& read() const { return read_; }
    bool saving() const { return saving_; }
    const std::optional<QString>& toast() const { return toast_; }
    // Counts the toasts posted, so that the same words posted again are shown again.
    int toastPosts() const { return toastPosts_; }
    int savedRevision() const { return savedRevision_; }
    const std::optional<FocusEditorTarget>& editor() const { return editor_; }
    void setEditor(std::optional<FocusEditorTarget> target);
    bool isGateMissing() const { return gate_->isMissing(); }

    // Never fails to the caller; `done` runs on the GUI thread when the load has ended.
    void load(std::function<void()> done = {});
    // `done` gets the outcome on the GUI thread (at once for busy).
    void save(QList<StudyFocusInput> inputs, SaveDone done = {});
    void addSectionToFocus(const CoverageUnit& unit, const QString& sourceId, const QString& focusId, SaveDone done = {});
    // The toast's time starts once its host shows it (`toastShown`).
    void showToast(const QString& sentence);
    void toastShown();
    // What a save that went through says: that today is rebuilt, or why it is not.
    QString savedSentence() const;

    static QString errorText(const std::optional<QString>& code);
    std::optional<QString> sourceIdForFile(const QString& fileHash, const QList<CoverageUnitsFile>& files) const;
    bool allFilesOutOfPlan() const;
    bool someFilesOutOfPlan() const;

signals:
    // After every change of what the getters read, the route gate closing included.
    void changed();

private:
    struct Context {
        QPointer<FocusesViewModel> model;
        std::shared_ptr<SubjectPlanRepository> repository;
        std::shared_ptr<FocusesRouteGate> gate;
        QString setId;
    };
    Context context();
    TaskHandle spawn(std::function<void()> flow);
    static void loadFlow(const Context& context, qint64 remembered);
    void setRead(std::optional<StudyFocuses> read);
    void setSaving(bool saving);

    QString setId_;
    std::shared_ptr<SubjectPlanRepository> repository_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<FocusesRouteGate> gate_;
    std::optional<StudyFocuses> read_;
    bool saving_ = false;
    std::optional<QString> toast_;
    bool toastTimed_ = false;
    int toastPosts_ = 0;
    int savedRevision_ = 0;
    std::optional<FocusEditorTarget> editor_;
    qint64 writes_ = 0;
    TaskHandle toastTask_;
    TaskBag tasks_;
};

} // namespace sorvel
