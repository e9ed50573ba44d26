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
// doors), its inputs, the attempt's record and the bag of tasks that end with the model.
struct QuizAttemptContext {
    QuizAttemptViewModel& model;
    const QuizAttemptInputs& inputs;
    QuizAttemptState& state;
    TaskBag& tasks;
};

// One part of the attempt's model: a child of the model on the GUI thread, deleted before the
// members it reaches. changed() follows every change of its own state or of the record it made;
// the model passes it on.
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
    QuizAttemptState& state_;
    TaskBag& tasks_;
};

} // namespace sorvel
