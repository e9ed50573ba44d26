#pragma once

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelButton;
class ThemedText;

// Fills the quiz area while an asked-for quiz is not open yet. Preparing: a progress indicator,
// "Preparing quiz", the message, the minutes (when above 0) and the promise of the first question.
// Failure: a warning, "Quiz not opened", the message and "Try again" (when a retry is given). Both
// offer "Back to Home". It keeps no state and starts no work: the caller sets new fields as its
// launch goes on.
class PlannedQuizPreparationView : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        // Already localised; shown verbatim.
        QString message{};
        std::optional<qint64> recommendedMinutes{};
        bool isFailure = false;
        // None: no "Try again".
        std::function<void()> onRetry{};
        std::function<void()> onCancel{};
    };

    explicit PlannedQuizPreparationView(Fields fields, QWidget* parent = nullptr);

    void setFields(Fields fields);
    const Fields& fields() const { return fields_; }

    // The messages that mean "still working": the localised "Opening quiz...", "Preparing plan
    // quiz..." and "Generating quiz from your plan...", built once.
    static const QSet<QString>& progressMessages();

private:
    void render();

    Fields fields_;
    QWidget* preparingTile_;
    QWidget* failureTile_;
    ThemedText* eyebrow_;
    ThemedText* message_;
    ThemedText* minutes_;
    ThemedText* hint_;
    SorvelButton* retry_;
};

} // namespace sorvel
