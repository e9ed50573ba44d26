#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// The plan's compact status: today's minutes against the daily time, the files still being read,
// the subjects whose plan is being made. A host builds it from its own data.
struct PlanHomeStatus {
    struct File {
        QString id;
        QString name;
        qint64 percent = 0;
        bool operator==(const File&) const = default;
    };

    qint64 doneMinutes = 0;
    // Absent, or 1 or more.
    std::optional<qint64> capMinutes{};
    QList<File> files{};
    QList<QString> building{};

    // Negative minutes are stored as 0; a cap below 1 as none. Lists are kept as given.
    static PlanHomeStatus make(qint64 doneMinutes, std::optional<qint64> capMinutes, QList<File> files,
                               QList<QString> building);

    // Nothing to show: no cap, no files, no plans being made (the minutes alone show nothing).
    bool isEmpty() const;
    std::optional<QString> todayText() const;
    // Done over the cap, at most 1; 0 without a cap.
    double todayProgress() const;
    static QString buildingText(const QString& subjectName);
    static QString fileProgressText(qint64 percent);

    bool operator==(const PlanHomeStatus&) const = default;
};

// The status block: one row per fact in a row group, every row opening the same place. Shows
// nothing and takes no space when the status is empty. Object names: "chat.home.status",
// "chat.home.status.today", "chat.home.status.file.<id>", "chat.home.status.building".
class PlanHomeStatusView : public QWidget {
    Q_OBJECT
public:
    PlanHomeStatusView(PlanHomeStatus status, std::function<void()> onOpen, QWidget* parent = nullptr);

    const PlanHomeStatus& status() const { return status_; }

private:
    PlanHomeStatus status_;
    std::function<void()> onOpen_;
};

} // namespace sorvel
