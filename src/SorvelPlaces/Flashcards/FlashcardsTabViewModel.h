#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QObject>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class UploadViewModel;

// The flashcards home of one subject: its shelf (today's counts, bucket totals, one tile per file)
// and its files, loaded in one go. Loads may overlap; only the latest one started publishes, by its
// sequence number, so two started at the same instant never both apply. A failed file list leaves
// the files as they were and builds a shelf without tiles; failed card metas keep the old shelf.
class FlashcardsTabViewModel : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        FlashcardsFeatureDependencies dependencies{};
        GenerationFeatureDependencies generationDependencies{};
        std::shared_ptr<UploadViewModel> uploadViewModel{};
        std::shared_ptr<SetFilesRepository> setFilesRepository{};
        QString setId{};
        std::shared_ptr<Clock> clock{};
        // The study day's zone; the device's when absent.
        std::optional<QTimeZone> timeZone{};
    };

    // The daily new-card target when the subject stores none (or it cannot be read).
    static constexpr qint64 defaultNewCardsPerDay = 25;

    explicit FlashcardsTabViewModel(Inputs inputs, QObject* parent = nullptr);
    ~FlashcardsTabViewModel() override;

    const FlashcardsFeatureDependencies& dependencies() const { return inputs_.dependencies; }
    const GenerationFeatureDependencies& generationDependencies() const { return inputs_.generationDependencies; }
    const std::shared_ptr<UploadViewModel>& uploadViewModel() const { return inputs_.uploadViewModel; }
    const QString& setId() const { return inputs_.setId; }

    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<FlashcardShelf>& shelf() const { return shelf_; }
    const QList<SetFile>& files() const { return files_; }

    // Reads the card metas beside the file list, the daily target and today's learned count. `done`
    // runs on the GUI thread when this load has ended, whether it published or not.
    void load(std::function<void()> done = {});

signals:
    void changed();

private:
    struct Loaded;
    void apply(quint64 sequence, const Loaded& loaded);
    void fail(quint64 sequence, const std::exception_ptr& error);
    void end(quint64 sequence);

    Inputs inputs_;
    bool loading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<FlashcardShelf> shelf_;
    QList<SetFile> files_;
    quint64 lastLoad_ = 0;
    TaskBag tasks_;
};

} // namespace sorvel
