#pragma once

#include "SorvelDomain/SetFiles/SetFile.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class ThemedText;

// Asks, for one question-bank file of the batch, whether the plan quizzes the learner on its own
// questions ("Use mine") or writes new ones ("New questions"). The choice and its saving are the
// flow's; a save that failed comes back as `saveError`.
class QuestionBankChoiceCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString fileHash;
        QString fileName;
        SetFileQuestionBank questionBank;
        std::optional<QString> saveError;
        std::function<void(SetFileQuestionBank::Mode mode, const QString& fileHash)> choose;
    };

    explicit QuestionBankChoiceCard(Inputs inputs, QWidget* parent = nullptr);

    // The file asked about and the last save's error, set on the card as it stands.
    void setInputs(Inputs inputs);

    // The file name, then how its questions are served: an answer key of exactly "none" means the
    // answers are suggested.
    static QString explanation(const QString& fileName, const SetFileQuestionBank& questionBank);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Inputs inputs_;
    ThemedText* explanation_;
    ThemedText* error_;
};

} // namespace sorvel
