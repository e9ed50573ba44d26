#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace sorvel {

class SorvelFileChooserTile;
class SorvelKeyedSlot;
class ThemedText;
class UploadPreparationCard;
class UploadViewModel;
enum class UploadSourceKind;

// The screen on which a learner adds material to a subject over its shared upload view model: an
// error line, a quick-quiz card while a warm-up quiz is ready and no file has a first look yet, the
// preparation card, and the tile that opens the file chooser ("upload.choose", off during an
// in-app run and while a pick is checked, when "Checking your files…" shows above it). `onStartWarmup` opens a warm-up quiz; without it no quick quiz is offered. Where
// no deck can be imported, the deck screen says why ("upload.refusal") in place of its chooser.
class UploadView : public QWidget {
    Q_OBJECT
public:
    UploadView(std::shared_ptr<UploadViewModel> viewModel, UploadSourceKind accepts,
               std::function<void(const QString& quizId)> onStartWarmup = {}, QWidget* parent = nullptr);

    UploadSourceKind accepts() const { return accepts_; }
    bool offersWarmup() const { return bool(onStartWarmup_); }
    QString title() const;
    UploadPreparationCard* preparationCard() const { return card_; }

private:
    void choose();
    void render();

    std::shared_ptr<UploadViewModel> viewModel_;
    UploadSourceKind accepts_;
    std::function<void(const QString&)> onStartWarmup_;
    QVBoxLayout* top_;
    QWidget* header_ = nullptr;
    ThemedText* error_ = nullptr;
    SorvelKeyedSlot* warmup_ = nullptr;
    UploadPreparationCard* card_;
    QWidget* checking_;
    SorvelFileChooserTile* tile_;
    bool renderQueued_ = false;
};

} // namespace sorvel
