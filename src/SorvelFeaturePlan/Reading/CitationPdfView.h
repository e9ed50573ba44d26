#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationController.h"

#include <QObject>
#include <QWidget>
#include <memory>
#include <optional>

namespace sorvel {

class PdfReaderView;
class ReadingNarrationCache;
class SorvelButton;
class SubjectPlanRepository;

// The narration of a cited passage: the server's narration of the cited page, loaded through the
// narration cache and played from the segment that speaks the quote. Failures never reach the
// learner (the button just does not appear); once closed, late results are dropped. GUI thread only.
class CitationNarrationModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ReadingNarrationCache> narrationCache{};
        ReadingNarrationController::PlayerFactory makePlayer = &NarrationAudioPlayer::makeDefault;
        std::shared_ptr<NarrationMediaControls> mediaControls{};
        RequiredClock clock;
    };

    CitationNarrationModel(std::shared_ptr<SubjectPlanRepository> repository, QString setId, ChatCitation citation,
                           Services services, QObject* parent = nullptr);
    ~CitationNarrationModel() override;

    // Loads the narration and starts it at the cited passage; nothing once loaded or closed.
    void load();
    // Pause when playback was asked for, else play.
    void togglePlayback();
    // The view went away: playback stops and late results are dropped.
    void close();

    bool isLoaded() const { return isLoaded_; }
    bool isPlaying() const { return isPlaying_; }
    bool isClosed() const { return isClosed_; }
    ReadingNarrationController& controller() { return controller_; }

    const QString& fileHash() const { return fileHash_; }
    // The cited pages as 0-based indices: the first never below 0, the last 0 for a last page below 2.
    qint64 startPageIndex() const;
    qint64 endPageIndex() const;

signals:
    void changed();

private:
    std::shared_ptr<SubjectPlanRepository> repository_;
    QString setId_;
    QString fileHash_;
    qint64 pageStart_ = 0;
    qint64 pageEnd_ = 0;
    std::optional<QString> quote_;
    Services services_;
    ReadingNarrationController controller_;
    bool isLoaded_ = false;
    bool isPlaying_ = false;
    bool isClosed_ = false;
    TaskBag tasks_;
};

// A chat citation in its PDF, opened at the cited page, with "Play narration" / "Pause narration"
// once the cited passage's narration is loaded.
class CitationPdfView : public QWidget {
    Q_OBJECT
public:
    CitationPdfView(const PlanFeatureDependencies& planDependencies,
                    const DocumentsFeatureDependencies& documentsDependencies, const QString& setId,
                    const ChatCitation& citation, CitationNarrationModel::Services services,
                    std::optional<QString> pdfCacheDirectory = std::nullopt, QWidget* parent = nullptr);
    ~CitationPdfView() override;

    CitationNarrationModel& narration() { return *narration_; }
    SorvelButton* narrationButton() const { return button_; }
    PdfReaderView* reader() const { return reader_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void loadDocument();

    DocumentsFeatureDependencies documents_;
    QString setId_;
    std::optional<QString> pdfCacheDirectory_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<CitationNarrationModel> narration_;
    PdfReaderView* reader_ = nullptr;
    SorvelButton* button_ = nullptr;
    bool started_ = false;
    TaskBag tasks_;
};

} // namespace sorvel
