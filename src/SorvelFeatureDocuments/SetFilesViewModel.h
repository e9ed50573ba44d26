#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// The outcome of one schedule save.
enum class SetFileScheduleSave {
    // The server took the change (or nothing in its answer contradicts it).
    saved,
    // The server took the change but did not keep the asked finish-by day.
    finishByUnavailable,
    // Not made: no schedule for the file, the model went, or the server refused.
    failed,
};

// The files of one subject with each file's place in the plan, and the file actions of its
// documents place: deletes, date changes and role or required edits. Lives on the GUI thread;
// `changed()` follows every change.
//
// Date changes show at once, reach the server one at a time in the order they were asked for, and
// are withdrawn when the server refuses them. A schedule read that is not forced is dropped when a
// write began or ended while it ran, or a save is queued. Sends already running finish when the
// model goes; saves still queued then are dropped unsent, their callers not called back.
class SetFilesViewModel : public QObject {
    Q_OBJECT
public:
    SetFilesViewModel(DocumentsFeatureDependencies dependencies, QString setId, std::shared_ptr<Clock> clock,
                      QTimeZone deviceZone, QObject* parent = nullptr);
    ~SetFilesViewModel() override;

    const QString& setId() const { return setId_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The learner has read this sentence where it was shown to them (an action's failure): it is no
    // longer shown with the list.
    void dismissError(const QString& message);
    const QList<SetFile>& files() const { return files_; }
    bool hasListedFiles() const { return hasListedFiles_; }
    // The server's schedules with the queued saves applied.
    const QMap<QString, SetFileSchedule>& schedules() const { return schedules_; }
    const std::optional<LearningPlanConfig>& learningPlanConfig() const { return learningPlanConfig_; }
    bool isSavingSchedule() const { return isSavingSchedule_; }
    const QSet<QString>& deletingIds() const { return deletingIds_; }
    // Why the file cannot be deleted, when it cannot: said in place of the question before a delete.
    std::optional<QString> deleteRefusal(const SetFile& file) const;

    // Lists the files with the plan settings and reads the schedules, side by side.
    void load(std::function<void()> done = {});
    void saveSchedule(const SetFile& file, const SetFileSchedulePatch& patch,
                      std::function<void(SetFileScheduleSave)> done = {});
    // Sent once the saves asked for before it have ended; later saves do not wait for it.
    void editFileSource(const SetFile& file, const SetFileSourceEdit& edit, std::function<void()> done = {});
    // `done` gets whether the file was deleted; a second delete of a file being deleted gets false.
    void deleteFile(const SetFile& file, std::function<void(bool)> done = {});

    // The PDFs among the files.
    QList<SetFile> visibleFiles() const;
    QSet<QString> excludedSourceIds() const;
    bool isExcludedFromPlan(const SetFile& file) const;
    SetFileStudyCalendar studyCalendar() const;
    bool finishByAvailable() const;
    bool fileDatesAvailable() const;
    // The file's schedule while it takes part in study.
    std::optional<SetFileSchedule> schedule(const SetFile& file) const;
    std::optional<SetFileSchedule> scheduleIfAvailable(const SetFile& file) const;
    // Held out of the plan today: suspended, or buried past today's study day.
    bool calendarState(const SetFile& file) const;

    // What the server offers is learnt once per session (a refused finish-by day, a server without
    // file dates) and shared by every subject; the next account starts afresh.
    static void resetServerSupport();

signals:
    void changed();

private:
    struct QueuedSave {
        quint64 write = 0;
        QString fileId;
        SetFileSchedulePatch patch;
    };
    struct Send {
        QueuedSave save;
        std::function<void(SetFileScheduleSave)> done;
    };
    struct WaitingEdit {
        quint64 afterSave = 0;
        std::function<void()> run;
    };

    void loadSchedules(bool force, std::function<void()> done);
    void applyServerSchedules(const QMap<QString, SetFileSchedule>& schedules);
    void sendNextSave();
    void finishSave(const Send& send, SetFileScheduleSave outcome);
    void dequeueSave(quint64 write);
    void sendEdit(const QString& fileId, const SetFileSourceEdit& edit, std::function<void()> done);
    void setUnsupported(bool& flag);

    DocumentsFeatureDependencies dependencies_;
    QString setId_;
    std::shared_ptr<Clock> clock_;
    QTimeZone deviceZone_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QList<SetFile> files_;
    // The PDFs of files_, kept beside it: every render asks for them.
    QList<SetFile> pdfs_;
    bool hasListedFiles_ = false;
    QMap<QString, SetFileSchedule> schedules_;
    std::optional<LearningPlanConfig> learningPlanConfig_;
    bool isSavingSchedule_ = false;
    QSet<QString> deletingIds_;
    QMap<QString, SetFileSchedule> serverSchedules_;
    QList<QueuedSave> queuedSaves_;
    quint64 scheduleWrites_ = 0;
    // Saves not sent yet, oldest first; one is on the wire at a time.
    std::deque<Send> sends_;
    bool sending_ = false;
    // Saves asked for and saves ended, counted, so an edit knows when those before it are done.
    quint64 savesAsked_ = 0;
    quint64 savesEnded_ = 0;
    QList<WaitingEdit> waitingEdits_;
    // Reads end with the model; saves and edits on the wire do not.
    TaskBag tasks_;
};

} // namespace sorvel
