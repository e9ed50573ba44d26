#pragma once

#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"

#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace sorvel {

class SorvelKeyedSlot;
class UploadViewModel;

// The subject's files being prepared, as the plan home shows them: the quick quiz ready meanwhile
// (only when the workspace can open the quizzes place), then the preparation card. Starting the
// quick quiz asks for the quizzes place at that quiz and nothing else.
class HomeUploadPreparation : public QWidget {
    Q_OBJECT
public:
    HomeUploadPreparation(std::shared_ptr<UploadViewModel> viewModel, SubjectSelectTab onSelectTab,
                          QWidget* parent = nullptr);

    // The quizzes place at `quizId`, the payload carrying nothing else.
    static void openQuiz(const SubjectSelectTab& onSelectTab, const QString& quizId);

private:
    void render();

    std::shared_ptr<UploadViewModel> viewModel_;
    SubjectSelectTab onSelectTab_;
    QVBoxLayout* layout_;
    // The quick quiz ready, keyed by the quiz it starts.
    SorvelKeyedSlot* quickQuiz_;
};

} // namespace sorvel
