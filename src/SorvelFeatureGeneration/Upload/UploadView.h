#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class UploadViewModel;
enum class UploadSourceKind;

// The upload screen of a subject over its shared upload view model (observed, not owned). So far a
// titled page; the transfers and the preparation card come with the upload flow. `onStartWarmup`
// hands over the id of a warm-up quiz the learner starts.
class UploadView : public QWidget {
    Q_OBJECT
public:
    UploadView(std::shared_ptr<UploadViewModel> viewModel, UploadSourceKind accepts,
               std::function<void(const QString& quizId)> onStartWarmup = {}, QWidget* parent = nullptr);

    UploadSourceKind accepts() const { return accepts_; }
    bool offersWarmup() const { return bool(onStartWarmup_); }

private:
    std::shared_ptr<UploadViewModel> viewModel_;
    UploadSourceKind accepts_;
    std::function<void(const QString&)> onStartWarmup_;
};

} // namespace sorvel
