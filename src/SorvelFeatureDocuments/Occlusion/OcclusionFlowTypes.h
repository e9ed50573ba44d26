#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QString>
#include <memory>

namespace sorvel {

class Clock;
class ImageOcclusionRepository;
class PreferencesStore;
class RandomSource;
class UrlFetching;

// Where an image-occlusion run stands: picking figures, reading and deciding them, or the summary.
enum class OcclusionFlowStage { pick, review, done };

// The figure index of the run's PDF.
struct OcclusionFlowIndexState {
    enum class Kind { loading, loaded, failed, noStoredPdf };
    Kind kind = Kind::loading;
    // The learner's sentence; `failed` only.
    QString message;
    bool operator==(const OcclusionFlowIndexState&) const = default;
};

// The server stopped label reading for the run.
struct OcclusionFlowStopNotice {
    QString message;
    bool operator==(const OcclusionFlowStopNotice&) const = default;
};

// What one run is made for.
struct OcclusionFlowInputs {
    QString setId{};
    QString fileHash{};
    QString fileName{};
    std::shared_ptr<ImageOcclusionRepository> repository{};
    // Kept for the screens (thumbnails, sample card); the model calls nothing in it.
    DocumentsFeatureDependencies dependencies{};
    // Where the card style and product are remembered; not remembered without one.
    std::shared_ptr<PreferencesStore> defaults{};
    std::shared_ptr<Clock> clock{};
    // The toasts' ids.
    std::shared_ptr<RandomSource> random{};
    // Downloads figure pictures that are not inline.
    std::shared_ptr<UrlFetching> urlFetcher{};
    // Figure pictures may come over plain http from this machine (a development back end).
    bool allowsLoopbackHttp = false;
};

} // namespace sorvel
