#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class SorvelButton;
class RandomSource;
class SetDocumentEditorView;

// A note or study guide chosen in a subject's lists, open in the editor, with a "More" menu whose
// one item deletes it after a confirmation: the route is left first, then the document deleted.
class DocumentsEditorRoute : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        DocumentsFeatureDependencies dependencies{};
        SetDocumentListItem document{};
        QString setId{};
        // The host deletes the document.
        std::function<void()> onDelete{};
        // The host leaves the route.
        std::function<void()> onDismiss{};
        std::shared_ptr<Clock> clock{};
        std::shared_ptr<RandomSource> random{};
        QTimeZone zone{};
    };

    explicit DocumentsEditorRoute(Inputs inputs, QWidget* parent = nullptr);

    SetDocumentEditorView* editor() const { return editor_; }
    SorvelButton* moreButton() const { return more_; }
    bool isConfirmingDelete() const { return bool(confirmation_); }
    // The question the confirmation asks, by the document's kind.
    static QString deleteQuestion(const SetDocumentListItem& document);

private:
    void askDelete();

    Inputs inputs_;
    SetDocumentEditorView* editor_ = nullptr;
    SorvelButton* more_ = nullptr;
    // The delete question while it is open.
    SorvelHeldSheet confirmation_;
};

} // namespace sorvel
