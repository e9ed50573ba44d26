#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/SetFiles/SetDocument.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;

class PendingGenerationsStore;
class StudyGuidesListViewModel;
struct PendingGenerationRecord;

// The "Study Guides" screen of a subject: generate and upload buttons, a running row for each
// study guide still being generated, the guides (each opens in the editor, each can be deleted
// after a confirmation), and the loading, error and empty states. It loads each time it is shown;
// when a load finds more guides than before, the subject's running study-guide rows are finished.
class StudyGuidesListView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // The view takes it.
        StudyGuidesListViewModel* model = nullptr;
        PendingGenerationsStore* pendingStore = nullptr;
        std::function<void()> onGenerateStudyGuide{};
        std::function<void()> onUploadPDF{};
        // The host shows the editor of that guide.
        std::function<void(const SetDocumentListItem&)> onOpenGuide{};
        // Where "Updated" dates are read (the device's zone).
        QTimeZone zone{};
    };

    explicit StudyGuidesListView(Inputs inputs, QWidget* parent = nullptr);
    ~StudyGuidesListView() override;

    StudyGuidesListViewModel* model() const { return inputs_.model; }
    // The running row of a guide still being generated, wherever the subject's guides are listed.
    static QWidget* pendingRow(PendingGenerationsStore* store, const PendingGenerationRecord& record);
    // The guide whose delete is being confirmed.
    const std::optional<SetDocumentListItem>& guideToDelete() const { return guideToDelete_; }

private:
    struct Part;
    void render();
    QWidget* makePart(const Part& part);
    QWidget* guideRow(const SetDocumentListItem& guide);
    void askDelete(const SetDocumentListItem& guide);

    Inputs inputs_;
    QVBoxLayout* column_ = nullptr;
    // The parts of the list, keyed by what each shows: a refresh, a generation begun or a guide
    // gone leaves the others, and the keyboard on them, where they are.
    SorvelKeyedBox* rows_ = nullptr;
    std::optional<SetDocumentListItem> guideToDelete_;
    // The delete question while it is open.
    SorvelHeldSheet confirmation_;
};

} // namespace sorvel
