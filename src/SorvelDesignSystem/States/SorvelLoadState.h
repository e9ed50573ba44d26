#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

namespace sorvel {

class SorvelButton;

// Stands in for a pane's content while it loads or after loading failed, with an optional
// "Try again" that only calls `retry` (the caller changes the phase).
class SorvelLoadState : public QWidget {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { loading, failed };
        Kind kind = Kind::loading;
        QString text;
        static Phase loading(QString caption) { return {Kind::loading, std::move(caption)}; }
        static Phase failed(QString message) { return {Kind::failed, std::move(message)}; }
    };

    SorvelLoadState(Phase phase, const QString& systemImage, std::function<void()> retry = {}, QWidget* parent = nullptr);
    SorvelButton* retryButton() const { return retry_; }

private:
    SorvelButton* retry_ = nullptr;
};

// The rings of the loading screen: three circles that grow from 40 % to full size while fading
// out, one starting every 0.6 s, around a glowing dot. With reduce motion they stand still. Time
// comes from the theme clock.
class PulsingRingsIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PulsingRingsIndicator(QWidget* parent = nullptr);

    void setAnimating(bool animating);
    bool isAnimating() const { return animating_; }

    struct Ring {
        qreal scale;
        qreal opacity; // on top of the colour's own 0.45
    };
    // Ring `index` after `elapsed` time of animation (nothing: not animating).
    static Ring ring(int index, bool reduceMotion, std::optional<std::chrono::nanoseconds> elapsed);
    Ring ringNow(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool animating_ = false;
    std::chrono::nanoseconds started_{0};
    int timer_ = 0;
};

// The full-window loading screen: the wordmark over the pulsing rings on the brand sheen.
class SorvelLoadingView : public QWidget {
    Q_OBJECT
public:
    explicit SorvelLoadingView(const std::optional<QString>& message = std::nullopt, QWidget* parent = nullptr);
    PulsingRingsIndicator* rings() const { return rings_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PulsingRingsIndicator* rings_ = nullptr;
};

} // namespace sorvel
