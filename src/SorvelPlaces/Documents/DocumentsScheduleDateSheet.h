#pragma once

#include "SorvelPlaces/Documents/DocumentsSchedule.h"

#include <QWidget>
#include <functional>

class QCalendarWidget;

namespace sorvel {

class SorvelButton;

// The sheet in which the learner picks a file's finish-by day or return day, among the days its
// calendar allows; Save hands the day key back and closes, Cancel only closes. Days are the study
// calendar's days, written back as keys through the calendar's zone whatever the device's zone.
class DocumentsScheduleDateSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        DocumentsScheduleDatePick pick = DocumentsScheduleDatePick::finishBy;
        QString fileName{};
        SetFileStudyCalendar calendar{};
        std::optional<SetFileSchedule> schedule{};
        std::function<void(const QString& dayKey)> onPick{};
        // Stands in for a bound that does not parse.
        QDateTime now{};
    };

    explicit DocumentsScheduleDateSheet(Inputs inputs, QWidget* parent = nullptr);

    const DocumentsScheduleDateRange& range() const { return range_; }
    QCalendarWidget* picker() const { return picker_; }
    QString title() const { return windowTitle(); }

signals:
    // Saved or cancelled; the sheet's host takes it away.
    void finished();

private:
    void close(bool save);

    Inputs inputs_;
    DocumentsScheduleDateRange range_;
    QCalendarWidget* picker_ = nullptr;
};

} // namespace sorvel
