#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SubjectPlanRepository;
struct PlanActivityResult;
struct SubjectPlanTask;

// A Book map section opened for reading.
struct MapSectionRead {
    QString fileHash{};
    QString unitId{};
    QString title{};
    qint64 pageStart = 0;
    qint64 pageEnd = 0;
    qint64 estimatedMinutes = 0;
    // False: finishing the read cannot be reported, so the reader offers no way to mark it read.
    bool creditable = false;
    std::optional<qint64> observedProgressResetGeneration{};

    bool operator==(const MapSectionRead&) const = default;

    // The plan task that drives the reader for this section: id "map:<unit>", a section read of
    // the section's pages, at least one planned minute, no effort points.
    SubjectPlanTask readingTask(const QString& setId) const;
};

// The read of a Book map section, which reports itself to the planner as a section-read activity
// when the learner marks it done. One activity id for the whole session, so a retry reports the
// same read. GUI thread only; emits changed() on every change of its state. A save is sent to its
// end even when the session goes first; only its outcome needs the session.
class MapReadSession : public QObject {
    Q_OBJECT
public:
    enum class State { idle, saving, saved, gone };

    MapReadSession(QString setId, MapSectionRead target, QString activityId,
                   std::shared_ptr<SubjectPlanRepository> repository, QDateTime openedAt, QObject* parent = nullptr);

    const QString& setId() const { return setId_; }
    const MapSectionRead& target() const { return target_; }
    const QString& activityId() const { return activityId_; }
    const QDateTime& openedAt() const { return openedAt_; }
    State state() const { return state_; }
    const std::optional<QString>& failureMessage() const { return failureMessage_; }

    // Called once, after the planner accepted the read.
    std::function<void(const PlanActivityResult&)> onSaved = [](const PlanActivityResult&) {};

    // Reports the read finished at `now`; does nothing unless idle.
    void save(const QDateTime& now);

    // Whole seconds since opening (halves away from zero), at least 1, and the minutes of those
    // seconds rounded the same way, at least 1.
    static std::pair<qint64, qint64> spentTime(const QDateTime& openedAt, const QDateTime& now);

signals:
    void changed();

private:
    void fail(const std::exception_ptr& error);

    QString setId_;
    MapSectionRead target_;
    QString activityId_;
    std::shared_ptr<SubjectPlanRepository> repository_;
    QDateTime openedAt_;
    State state_ = State::idle;
    std::optional<QString> failureMessage_;
};

} // namespace sorvel
