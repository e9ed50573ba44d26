#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Quiz/QuizStimulus.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace sorvel {

class QuizzesRepository;
class UrlFetching;

// Where the results fetch images from: addresses the server handed out, fetched through the app's
// transport. Only https addresses are fetched; plain http to this machine only when a test allows it.
struct QuizImageSource {
    std::shared_ptr<UrlFetching> fetcher{};
    bool allowLoopbackHttp = false;

    bool accepts(const QUrl& url) const;
};

// An image fetched from an address (or carried in a data address of its own) and decoded off the
// GUI thread, fitted into the width it is given with its aspect ratio kept. Until it arrives, and when it cannot be fetched or decoded (or
// the address is refused), the placeholder text stands in its place. A new address drops the
// answer of the one before.
class QuizRemoteImage : public QWidget {
    Q_OBJECT
public:
    QuizRemoteImage(QuizImageSource source, QString placeholder, QWidget* parent = nullptr);
    ~QuizRemoteImage() override;

    void setUrl(const std::optional<QUrl>& url);
    bool hasImage() const { return !image_.isNull(); }
    // The last address could not be fetched, decoded or was refused.
    bool hasFailed() const { return failed_; }
    QString placeholderText() const;
    // How many addresses were handed to the fetcher.
    int fetchCount() const { return fetches_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !image_.isNull(); }
    int heightForWidth(int width) const override;

signals:
    // The image arrived or its address failed.
    void loadEnded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuizImageSource source_;
    QLabel* placeholder_;
    QImage image_;
    bool failed_ = false;
    TaskHandle fetch_;
    quint64 generation_ = 0;
    int fetches_ = 0;
};

// One figure of a question or a stimulus: its signed address resolved through the repository, then
// the image. Resolving: a spinner; no hash, no address, an address that is not https, or a failed
// resolve: "Figure unavailable"; resolved: the image ("Figure preview unavailable" until it shows).
// A new figure key drops the replies of the old one.
class QuizResultsFigure : public QWidget {
    Q_OBJECT
public:
    QuizResultsFigure(QuizFigure figure, std::shared_ptr<QuizzesRepository> repository, QString setId,
                      QuizImageSource source, QWidget* parent = nullptr);
    ~QuizResultsFigure() override;

    void setFigure(QuizFigure figure);
    const std::optional<QUrl>& url() const { return url_; }
    bool isUnavailable() const { return unavailable_; }
    QuizRemoteImage* image() const { return image_; }

private:
    void resolve();
    void render();

    QuizFigure figure_;
    std::shared_ptr<QuizzesRepository> repository_;
    QString setId_;
    QuizImageSource source_;
    std::optional<QUrl> url_;
    bool unavailable_ = false;
    quint64 key_ = 0;
    TaskHandle resolving_;
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* unavailableLabel_;
    QuizRemoteImage* image_;
};

} // namespace sorvel
