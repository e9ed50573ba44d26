#pragma once

#include "SorvelFeatureDocuments/SetDocuments/SetDocumentEditorViewModel.h"

#include <QTimeZone>
#include <QWidget>
#include <memory>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;

namespace sorvel {

class SorvelButton;
class ThemedText;

// The screen of one note or study guide: the error line, the title and tags fields, and the body
// as an editor, or as a read-only preview when it cannot be edited as plain text, with Save and the
// time of the last save in its bar. It loads when it is first shown and lets its model finish a
// save after it goes.
class SetDocumentEditorView : public QWidget {
    Q_OBJECT
public:
    // Dates show in `zone` (the device's).
    SetDocumentEditorView(SetDocumentEditorViewModel::Input input, QTimeZone zone, QWidget* parent = nullptr);
    ~SetDocumentEditorView() override;

    const std::shared_ptr<SetDocumentEditorViewModel>& model() const { return model_; }
    // A host's own item at the bar's trailing end, after Save: one bar, no second row above it.
    void addToBar(QWidget* item);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    std::shared_ptr<SetDocumentEditorViewModel> model_;
    QTimeZone zone_;
    ThemedText* error_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* tags_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QWidget* readOnly_ = nullptr;
    QLabel* preview_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* empty_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
    SorvelButton* save_ = nullptr;
    ThemedText* saved_ = nullptr;
    bool rendering_ = false;
};

} // namespace sorvel
