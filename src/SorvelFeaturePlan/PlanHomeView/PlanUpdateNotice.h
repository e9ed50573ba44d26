#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelButton;
class ThemedText;

// News about the projected plan the learner should hear of: missed study days moved the pace, the
// plan changed phase, or the assessment scope changed. The id carries the facts of the news, so a
// dismissal hides exactly this news and a changed fact brings the card back.
struct PlanUpdateNotice {
    QString id{};
    QString title{};
    QString message{};
    std::optional<QString> actionTitle{};

    // At most one notice: pace (with missed days), else phase, else scope.
    static std::optional<PlanUpdateNotice> make(const SubjectPlanSnapshot& snapshot);
    static QString missedDaysMessage(const SubjectPlanSnapshot::PaceDriftImpact& impact);
    static std::optional<QString> paceChangeSentence(std::optional<qint64> before, std::optional<qint64> after);

    bool operator==(const PlanUpdateNotice&) const = default;
};

// The dismissible card of a plan update: icon, title, message, the optional action and a close
// button; it only runs the two callbacks.
class PlanUpdateCard : public QWidget {
    Q_OBJECT
public:
    PlanUpdateCard(PlanUpdateNotice notice, std::function<void()> onAdjustPace, std::function<void()> onDismiss,
                   QWidget* parent = nullptr);

    const PlanUpdateNotice& notice() const { return notice_; }
    SorvelButton* actionButton() const { return action_; }
    SorvelButton* dismissButton() const { return dismiss_; }
    // The tint strength of the card and its icon circle under the scheme in force.
    static qreal tintOpacity(bool dark) { return dark ? 0.16 : 0.12; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlanUpdateNotice notice_;
    SorvelButton* action_ = nullptr;
    SorvelButton* dismiss_ = nullptr;
};

} // namespace sorvel
