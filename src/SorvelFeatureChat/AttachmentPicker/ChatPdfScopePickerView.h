#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace sorvel {

class SorvelButton;

// "Scope Options" for one PDF: the whole PDF, one chapter (on the chapter screen it asks to push),
// or the whole PDF with a focus phrase carried as the attachment's query.
class ChatPdfScopePickerView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ScopeSelectionDependencies dependencies;
        QString setId;
        SetFile file;
        std::function<void(const ChatAttachment&)> onSelect;
        // Shows a screen above this one in the picker's stack.
        std::function<void(QWidget* screen, const QString& title)> push;
    };

    explicit ChatPdfScopePickerView(Inputs inputs, QWidget* parent = nullptr);

    QLineEdit* focusField() const { return focus_; }

private:
    Inputs inputs_;
    QLineEdit* focus_;
    SorvelButton* useSemantic_;
};

} // namespace sorvel
