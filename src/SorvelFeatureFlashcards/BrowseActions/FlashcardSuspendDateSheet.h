#pragma once

#include "SorvelDomain/Foundation/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCalendarWidget;

namespace sorvel {

class SorvelButton;
class SorvelSheetHost;

// The sheet on which the learner picks the day buried cards come back: a calendar from tomorrow's
// study day on, opening two weeks ahead. "Bury" reports 04:00 of the picked day once and closes;
// "Cancel" and any other way out report nothing.
class FlashcardSuspendDateSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void(const QDateTime&)> onSuspend;
        std::shared_ptr<Clock> clock;
        QTimeZone zone;
        // The day shown first; two weeks ahead when absent.
        std::optional<QDate> startingDay;
        // Closes the sheet; its host's dismissal when presented.
        std::function<void()> dismiss;
    };

    explicit FlashcardSuspendDateSheet(Inputs inputs, QWidget* parent = nullptr);

    // The sheet over `parent`'s window ("flashcards.buryDate"), up when returned.
    static SorvelSheetHost* present(QWidget* parent, Inputs inputs);

    static QDate defaultDay(const QDateTime& now, const QTimeZone& zone);
    static QDate earliestDay(const QDateTime& now, const QTimeZone& zone);
    // The study-day start of a picked calendar day, whatever time of day came with it.
    static QDateTime buryDate(QDate day, const QTimeZone& zone);

    QCalendarWidget* calendar() const { return calendar_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bury();

    Inputs inputs_;
    QCalendarWidget* calendar_ = nullptr;
    bool reported_ = false;
};

} // namespace sorvel
