#pragma once

#include "SorvelDesignSystem/FilePreparation/FilePreparationRecords.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelKeyedSlot;
class ThemedText;

// The learning objectives of one uploaded PDF while the server writes them: loaded at once, then
// again after 3 s while writing, 30 s while publishing and 300 s once published, empty or blocked,
// on the injected clock and only while the application is active; a failed or unusable load stops
// until "Retry objective preview". Shows a phase line, the chapter map, the retry and "View all
// objectives"; reports its phase and sections to the row above it and announces sections that
// have just landed.
class UploadObjectivePreviewView : public QWidget {
    Q_OBJECT
public:
    // The row's channel `report` is none outside a row (the detail is then always shown).
    using Inputs = ObjectivesPreviewLaunch;

    explicit UploadObjectivePreviewView(Inputs inputs, QWidget* parent = nullptr);
    ~UploadObjectivePreviewView() override;

    const std::optional<UploadObjectivePreview>& preview() const { return preview_; }
    bool isUnavailable() const { return unavailable_; }
    int retryCount() const { return retry_; }
    void setFileReady(bool ready);
    // The window's scene: polling pauses while inactive and starts afresh when active again.
    void setSceneActive(bool active);
    void retry();

    // The phase line's status of a preview; nothing for no preview or one starting without sections.
    static std::optional<MaterialPreparationStatus> phaseStatus(const std::optional<UploadObjectivePreview>& preview,
                                                                bool unavailable);
    static std::optional<SorvelObjectivesPhase> objectivesPhase(const std::optional<UploadObjectivePreview>& preview,
                                                                bool unavailable);
    // How long to wait before the next load after this preview.
    static std::chrono::seconds pollDelay(const UploadObjectivePreview& preview);

private:
    void load();
    void received(const std::optional<UploadObjectivePreview>& reply);
    void failed();
    void render();
    void reportUp();
    void openPage(qint64 pageIndex);
    void showObjectives();

    Inputs in_;
    std::optional<UploadObjectivePreview> preview_;
    bool unavailable_ = false;
    int retry_ = 0;
    bool active_ = true;
    int slot_ = -1;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    ThemedText* phase_ = nullptr;
    SorvelButton* retryButton_ = nullptr;
    // The chapter map, keyed by the file's compilation.
    SorvelKeyedSlot* map_ = nullptr;
    SorvelButton* viewAll_ = nullptr;
    TaskHandle load_;
    TaskHandle wait_;
};

} // namespace sorvel
