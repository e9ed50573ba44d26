#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace sorvel {

class QuizAttemptViewModel;
class TaskBag;
struct QuizAttemptInputs;
struct QuizAttemptState;

// What the parts of one attempt's model share: the model (its readings and the other parts'
// actions), its inputs and the bag of tasks that end with the model.
struct QuizAttemptContext {
    QuizAttemptViewModel& model;
    const QuizAttemptInputs& inputs;
    TaskBag& tasks;
};

// One part of the attempt's model: a child of the model on the GUI thread, deleted before the
// members it reaches. It reads the whole attempt record (`state_`) and writes only the record
// it keeps, handed to its constructor; the others it changes through their parts' actions.
// changed() follows every change of its own state or of its record; the model passes it on.
class QuizAttemptPart : public QObject {
    Q_OBJECT
public:
    using Fields = QMap<QString, QString>;

signals:
    void changed();

protected:
    explicit QuizAttemptPart(const QuizAttemptContext& context);
    ~QuizAttemptPart() override;

    void notify() { emit changed(); }
    // The injected clock's time, in milliseconds since 1970.
    qint64 nowMs() const;

    QuizAttemptViewModel& model_;
    const QuizAttemptInputs& inputs_;
    const QuizAttemptState& state_;
    TaskBag& tasks_;
};

} // namespace sorvel
