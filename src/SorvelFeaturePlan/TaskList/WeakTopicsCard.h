#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QLocale>
#include <QWidget>

namespace sorvel {

// The weakest topics in the order given, each with its mastery as a percent and a bar; "None yet"
// when there are none.
class WeakTopicsCard : public QWidget {
    Q_OBJECT
public:
    explicit WeakTopicsCard(QList<SubjectPlanWeakTopic> topics, QWidget* parent = nullptr);
};

} // namespace sorvel
