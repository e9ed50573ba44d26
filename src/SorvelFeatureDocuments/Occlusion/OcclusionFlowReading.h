#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImage.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPart.h"

#include <QHash>
#include <QList>
#include <exception>
#include <functional>

namespace sorvel {

struct OcclusionDetection;

// The reading of a run's figures: one label read in flight at most, a failure retried once when
// the scene is active again, a 429 stopping the run's reading; the split choice; the figure
// pictures and their addresses. A stop moves the reading's generation on, so whatever a stopped
// loop still receives changes nothing.
class OcclusionFlowReading : public OcclusionFlowPart {
    Q_OBJECT
public:
    explicit OcclusionFlowReading(const OcclusionFlowContext& context);
    ~OcclusionFlowReading() override;

    // Whether a reading failure stops the whole run: status 429.
    static bool stopsRun(const std::exception_ptr& error);

    bool isReading() const { return detectionRunning_; }
    bool isForeground() const { return isForeground_; }
    const std::optional<OcclusionFlowStopNotice>& stopNotice() const { return stopNotice_; }
    const QHash<QString, OcclusionFigureImage>& figureImages() const { return figureImages_; }
    const QHash<QString, QString>& figureAddresses() const { return figureAddresses_; }
    std::optional<OcclusionFigureImage> figureImage(const OcclusionReviewFigure& figure) const;

    // The scene's phase: true exactly when it is active.
    void setForeground(bool foreground);
    void startDetection();
    void resumeForegroundWaiters();
    // Every read stops and the figures being read are marked stopped; the caller's change follows.
    void stop();
    void keepAsOne();
    void splitFigure();
    void fetchFigureImage(const QString& hash);
    void loadFigureImage(const QString& figureId);

private:
    void readNext(quint64 generation);
    void readFigure(const QString& figureId, int attempt, quint64 generation);
    void readingFailed(const QString& figureId, int attempt, quint64 generation, const std::exception_ptr& error);
    void applyDetection(const QString& figureId, const OcclusionDetection& detection, quint64 generation);
    void waitForForeground(std::function<void()> resume);

    std::optional<OcclusionFlowStopNotice> stopNotice_;
    QHash<QString, OcclusionFigureImage> figureImages_;
    QHash<QString, QString> figureAddresses_;
    bool isForeground_ = true;
    // Reads parked until the scene is active again.
    QList<std::function<void()>> foregroundWaiters_;
    bool detectionRunning_ = false;
    quint64 detectionGeneration_ = 0;
    TaskHandle detectionCall_;
};

} // namespace sorvel
