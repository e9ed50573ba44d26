#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace sorvel {

class ActivityIndicator;
class NewQuizOnTopicsViewModel;
class SorvelButton;
class SorvelCallout;
class ThemedText;

// "New quiz on these topics": where the new quiz comes from, how many questions (1 to 50), what it
// leans on and Create. It draws its view model, which it does not own (the creation must outlive a
// closed sheet), reads the last attempt when first shown, and once the quiz was started calls
// `onCreated` and then `close`.
class QuizNewQuizSheet : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        NewQuizOnTopicsViewModel* model = nullptr;
        std::function<void()> onCreated{};
        std::function<void()> close{};
    };

    explicit QuizNewQuizSheet(Inputs inputs, QWidget* parent = nullptr);

    QLineEdit* countField() const { return count_; }
    SorvelButton* createButton() const { return create_; }
    SorvelButton* cancelButton() const { return cancel_; }
    // The count is out of 1...50 or not a number: the field's border and the message say so.
    bool showsInvalidCount() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    Inputs inputs_;
    QPointer<NewQuizOnTopicsViewModel> model_;
    QLineEdit* count_;
    ThemedText* invalid_;
    ActivityIndicator* loading_;
    ThemedText* emphasis_;
    SorvelCallout* error_ = nullptr;
    QWidget* errorSlot_;
    SorvelButton* create_;
    SorvelButton* cancel_;
    bool loaded_ = false;
    bool created_ = false;
};

} // namespace sorvel
