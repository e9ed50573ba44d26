#include "SorvelReadingMedia/ReadingMediaPlugin.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>

namespace sorvel {

namespace {

class QtPdfPagesSurface final : public PdfPagesSurface {
public:
    explicit QtPdfPagesSurface(QWidget* parent) : view_(new QPdfView(parent)), document_(std::make_unique<QPdfDocument>())
    {
        view_->setPageMode(QPdfView::PageMode::MultiPage);
        view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view_->setDocument(document_.get());
    }

    // The document goes first: closing it tells the view, which must still be whole to hear it.
    ~QtPdfPagesSurface() override
    {
        document_.reset();
        delete view_.data();
    }

    QWidget* widget() override { return view_; }

    bool load(const QString& path) override
    {
        document_->load(path);
        return document_->status() == QPdfDocument::Status::Ready;
    }

    int pageCount() const override { return document_->pageCount(); }
    int currentPage() const override { return view_->pageNavigator()->currentPage(); }
    void jump(int page) override { view_->pageNavigator()->jump(page, QPointF(), view_->zoomFactor()); }

    void setCurrentPageChanged(std::function<void(int)> changed) override
    {
        QObject::disconnect(connection_);
        if (changed)
            connection_ = QObject::connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, view_,
                                           [changed = std::move(changed)](int page) { changed(page); });
    }

private:
    QPointer<QPdfView> view_;
    std::unique_ptr<QPdfDocument> document_;
    QMetaObject::Connection connection_;
};

class QtAudioPlayback final : public AudioPlayback {
public:
    explicit QtAudioPlayback(Listener listener) : listener_(std::move(listener))
    {
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_, [this](QMediaPlayer::PlaybackState state) {
            if (listener_.stateChanged)
                listener_.stateChanged(toState(state));
        });
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &player_, [this](QMediaPlayer::MediaStatus status) {
            if (listener_.statusChanged)
                listener_.statusChanged(toStatus(status));
        });
        QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_, [this](QMediaPlayer::Error, const QString& message) {
            if (listener_.failed)
                listener_.failed(message);
        });
    }

    void setSource(const QUrl& url) override { player_.setSource(url); }
    void play() override { player_.play(); }
    void pause() override { player_.pause(); }
    void setPosition(qint64 positionMs) override { player_.setPosition(positionMs); }
    qint64 position() const override { return player_.position(); }
    qint64 duration() const override { return player_.duration(); }
    double playbackRate() const override { return player_.playbackRate(); }
    State state() const override { return toState(player_.playbackState()); }
    QString errorString() const override { return player_.errorString(); }

private:
    static State toState(QMediaPlayer::PlaybackState state)
    {
        switch (state) {
        case QMediaPlayer::PlayingState: return State::playing;
        case QMediaPlayer::PausedState: return State::paused;
        default: return State::stopped;
        }
    }

    static Status toStatus(QMediaPlayer::MediaStatus status)
    {
        switch (status) {
        case QMediaPlayer::BufferingMedia: return Status::buffering;
        case QMediaPlayer::StalledMedia: return Status::stalled;
        case QMediaPlayer::EndOfMedia: return Status::ended;
        case QMediaPlayer::InvalidMedia: return Status::invalid;
        default: return Status::other;
        }
    }

    Listener listener_;
    QMediaPlayer player_;
    QAudioOutput output_;
};

} // namespace

std::unique_ptr<PdfPagesSurface> ReadingMediaPlugin::makePdfSurface(QWidget* parent)
{
    return std::make_unique<QtPdfPagesSurface>(parent);
}

std::optional<int> ReadingMediaPlugin::pdfPageCount(const QString& path)
{
    QPdfDocument document;
    document.load(path);
    if (document.status() != QPdfDocument::Status::Ready)
        return std::nullopt;
    return document.pageCount();
}

namespace {

class QtPdfPageRenderer final : public PdfPageRenderer {
public:
    explicit QtPdfPageRenderer(std::unique_ptr<QPdfDocument> document) : document_(std::move(document)) {}
    int pageCount() const override { return document_->pageCount(); }
    QImage render(int page, const QSize& pixels) override
    {
        if (page < 0 || page >= document_->pageCount() || pixels.isEmpty())
            return {};
        return document_->render(page, pixels);
    }

private:
    std::unique_ptr<QPdfDocument> document_;
};

} // namespace

std::unique_ptr<PdfPageRenderer> ReadingMediaPlugin::openPdfRenderer(const QString& path)
{
    auto document = std::make_unique<QPdfDocument>();
    document->load(path);
    if (document->status() != QPdfDocument::Status::Ready)
        return nullptr;
    return std::make_unique<QtPdfPageRenderer>(std::move(document));
}

std::unique_ptr<AudioPlayback> ReadingMediaPlugin::makeAudioPlayback(AudioPlayback::Listener listener)
{
    return std::make_unique<QtAudioPlayback>(std::move(listener));
}

} // namespace sorvel
