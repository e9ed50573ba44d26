#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// The row of a job the learner started and waits on (a generation): while it runs, a spinner, what
// it does and what it works on; once it has an error, a notice with that text, a Start again button
// when the job can be sent again and a Dismiss button, so a job never leaves its list unseen.
struct PendingJobRowInputs {
    QString doing{};
    QString label{};
    std::optional<QString> error{};
    std::function<void()> onDismiss{};
    // Sends the job again; a notice without it offers only Dismiss.
    std::function<void()> onStartAgain{};
    // The row's object name; inside it the detail line is "pendingJob.detail", the Start again button
    // "pendingJob.startAgain" and the Dismiss button "pendingJob.dismiss".
    QString identifier{};
};

QWidget* makePendingJobRow(const PendingJobRowInputs& inputs);

} // namespace sorvel
