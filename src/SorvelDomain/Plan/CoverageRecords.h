#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Records of coverage, plan activity and the planner home. Each is kept in its JSON form until its
// fields are modelled; it is passed through unchanged.
namespace sorvel {

// The rows changed by including or excluding files in a subject's plan, enough to undo the change.
struct AddedPlanRows {
    QJsonObject json;

    bool operator==(const AddedPlanRows&) const = default;
};

// The body of an assessment admission.
struct AssessmentActivityAdmissionInput {
    QJsonObject json;

    bool operator==(const AssessmentActivityAdmissionInput&) const = default;
};

// A coverage activity report: a page view or a quiz completion.
struct CoverageActivityRequest {
    QJsonObject json;

    bool operator==(const CoverageActivityRequest&) const = default;
};

// The reply of a coverage activity report.
struct CoverageActivityResult {
    qint64 updatedUnitCount = 0;
    QList<QString> updatedUnitIds;

    bool operator==(const CoverageActivityResult&) const = default;
};

// The coverage units of a subject: its files and a pending retry delay.
struct CoverageUnitsResponse {
    QJsonObject json;

    bool operator==(const CoverageUnitsResponse&) const = default;
};

// A plan activity report: a section read or a quiz completion.
struct PlanActivityRequest {
    QJsonObject json;

    bool operator==(const PlanActivityRequest&) const = default;
};

// The reply of a plan activity report.
struct PlanActivityResult {
    QJsonObject json;

    bool operator==(const PlanActivityResult&) const = default;
};

// The planner home payload across subjects.
struct PlannerHomeResponse {
    QJsonObject json;

    bool operator==(const PlannerHomeResponse&) const = default;
};

// The planned items of today over all subjects.
struct PlannerTodayResponse {
    QJsonObject json;

    bool operator==(const PlannerTodayResponse&) const = default;
};

} // namespace sorvel
