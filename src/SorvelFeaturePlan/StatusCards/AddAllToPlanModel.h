#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/CoverageUnits.h"
#include "SorvelDomain/Plan/PlanEntryRole.h"
#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The undo offer shown after an add: fresh for every offer, so two offers with the same text and
// rows still differ.
struct AddAllToPlanUndo {
    QString id{};
    QString message{};
    AddedPlanRows added{};

    bool operator==(const AddAllToPlanUndo&) const = default;
};

// Puts every out-of-plan document of a subject into the plan in one step: works out the rows (and
// refines which files are question banks from the coverage units while the sheet is open), sends
// the one add, offers an undo for 6 s, shows a 4 s message when a request fails (each from when its
// host shows it), and raises `refreshRevision` after every finished add or undo so the plan home
// reloads.
//
// Lives on the GUI thread; `changed()` follows every change of a shown value. Reads, writes and
// waits run on the worker pool (the waits on the injected clock) and report back only while the
// model lives; destruction cancels them.
class AddAllToPlanModel : public QObject {
    Q_OBJECT
public:
    using ReadUnits = std::function<CoverageUnitsResponse()>;

    // How long coverage units reported as pending are read again.
    static constexpr std::chrono::seconds pendingPollWindow{120};
    // The longest wait between two reads, whatever the server asks.
    static constexpr std::chrono::seconds longestPendingWait{60};
    static constexpr std::chrono::seconds undoLifetime{6};
    static constexpr std::chrono::seconds toastLifetime{4};

    AddAllToPlanModel(QString setId, std::shared_ptr<DocumentsRepository> repository, ReadUnits readUnits,
                      std::shared_ptr<Clock> clock,
                      std::shared_ptr<RandomSource> random = RandomSource::system(), QObject* parent = nullptr);
    ~AddAllToPlanModel() override;

    bool isPresented() const { return isPresented_; }
    const QList<AddAllToPlanRow>& rows() const { return rows_; }
    bool checking() const { return checking_; }
    bool saving() const { return saving_; }
    const std::optional<AddAllToPlanUndo>& undo() const { return undo_; }
    bool undoSending() const { return undoSending_; }
    const std::optional<QString>& toast() const { return toast_; }
    // Lets the toast's host dismiss it.
    void setToast(std::optional<QString> toast);
    qint64 refreshRevision() const { return refreshRevision_; }
    const std::optional<QMap<QString, SetFileSchedule>>& storedSchedules() const { return storedSchedules_; }
    const std::optional<QDateTime>& pendingSince() const { return pendingSince_; }
    const QSet<QString>& practiceOnly() const { return practiceOnly_; }
    bool hasRepository() const { return bool(repository_); }
    // Rows practised as question banks.
    qsizetype questionBankCount() const;

    // Shows the sheet and starts classing the files, unless no file would be added.
    void open(const QList<SetFile>& files, const QMap<QString, SetFileSchedule>& schedules);
    void close();
    void confirm();
    void undoAdd();
    // The keyboard came into the undo's toast or left it: its time runs out only as it leaves.
    void holdUndo(bool held);
    // The undo's time ran out while the keyboard was on it: it goes when the keyboard leaves.
    bool undoOverdue() const { return undoHold_.overdue(); }
    // The offer, or the toast, came on screen: its time runs from now (once each).
    void undoShown();
    void toastShown();

    // The wait before the next read of a pending answer: at least 1 ms, at most longestPendingWait.
    static std::chrono::nanoseconds pendingWait(qint64 pendingRetryMs);

signals:
    void changed();

private:
    static void checkUnitsFlow(QPointer<AddAllToPlanModel> model, ReadUnits readUnits, std::shared_ptr<Clock> clock);
    void applyPracticeOnly(QSet<QString> practiceOnly);
    void presentUndo(const QString& message, const AddedPlanRows& added);
    void showToast(const QString& text);
    template <class T>
    void assign(T& member, T value)
    {
        if (member == value)
            return;
        member = std::move(value);
        emit changed();
    }

    QString setId_;
    std::shared_ptr<DocumentsRepository> repository_;
    ReadUnits readUnits_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;

    bool isPresented_ = false;
    QList<AddAllToPlanRow> rows_;
    bool checking_ = false;
    bool saving_ = false;
    std::optional<AddAllToPlanUndo> undo_;
    bool undoSending_ = false;
    std::optional<QString> toast_;
    qint64 refreshRevision_ = 0;
    std::optional<QMap<QString, SetFileSchedule>> storedSchedules_;

    QList<SetFile> files_;
    QMap<QString, SetFileSchedule> schedules_;
    QSet<QString> practiceOnly_;
    std::optional<QDateTime> pendingSince_;
    TaskHandle unitsTask_;
    TaskHandle undoTask_;
    ExpiryHold undoHold_;
    bool undoTimed_ = false;
    TaskHandle toastTask_;
    bool toastTimed_ = false;
    TaskBag tasks_;
};

} // namespace sorvel
