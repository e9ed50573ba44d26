#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>

class QStackedWidget;
class QVBoxLayout;

namespace sorvel {

class ChatAttachmentPickerViewModel;
struct SetFile;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

// The "Add to context" sheet: all of the subject's files, one PDF (whole, a chapter or a focus, on
// screens pushed onto the sheet's own stack) or a set document. A choice, however deep, calls
// `onSelect` once and then `onDismiss`; "Close" only dismisses. Loads when first shown (and again
// with the refresh key).
class ChatAttachmentPickerView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ScopeSelectionDependencies dependencies;
        QString setId;
        bool showNotes = true;
        std::function<void(const ChatAttachment&)> onSelect;
        std::function<void()> onDismiss;
    };

    explicit ChatAttachmentPickerView(Inputs inputs, QWidget* parent = nullptr);

    ChatAttachmentPickerViewModel* viewModel() const { return model_; }
    // Shows a screen above the current one; Back returns.
    void push(QWidget* screen, const QString& title);
    void pop();
    int depth() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const ChatAttachment& attachment);
    // The list's parts, made once; `render` sets them.
    void makeRoot();
    void render();
    void openPdf(const SetFile& file);
    void updateHeader();

    Inputs inputs_;
    ChatAttachmentPickerViewModel* model_;
    QStackedWidget* stack_;
    QVBoxLayout* rows_;
    QWidget* loadingLine_;
    ThemedText* error_;
    ThemedText* readiness_;
    QWidget* allHeader_;
    SorvelButton* all_;
    ThemedText* noPdfs_;
    SorvelKeyedBox* pdfs_;
    QWidget* notesHeader_;
    ThemedText* noNotes_;
    SorvelKeyedBox* notes_;
    ThemedText* title_;
    SorvelButton* back_;
    QStringList titles_;
    bool loaded_ = false;
    bool chosen_ = false;
};

} // namespace sorvel
