#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QLocale>
#include <QWidget>

namespace sorvel {

// The fraction as a whole percent in `locale` (the user's by default); halves round away from zero.
QString formatPercent(double fraction, const QLocale& locale = QLocale());

// The weakest topics in the order given, each with its mastery as a percent and a bar; "None yet"
// when there are none.
class WeakTopicsCard : public QWidget {
    Q_OBJECT
public:
    explicit WeakTopicsCard(QList<SubjectPlanWeakTopic> topics, QWidget* parent = nullptr);
};

} // namespace sorvel
