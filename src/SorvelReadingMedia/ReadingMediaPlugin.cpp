/*
 * Puts Qt PDF and Qt Multimedia objects behind the ReadingMedia interfaces, so callers hold
 * interface pointers and no Qt media types. The PDF surface forwards calls to a PdfPageColumn
 * widget and turns its signals into replaceable callbacks. The audio side forwards to a
 * QMediaPlayer and maps its states onto a smaller set before telling the listener. Both functions
 * that open a document themselves hand on a result only when its status is Ready after loading.
 */
#include "SorvelReadingMedia/ReadingMediaPlugin.h"

#include "SorvelReadingMedia/PdfPageColumn.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPointer>

namespace sorvel {

namespace {

class QtPdfPagesSurface final : public PdfPagesSurface {
public:
    explicit QtPdfPagesSurface(QWidget* parent) : column_(new PdfPageColumn(parent)) {}

    // The column may also have a Qt parent that deletes it first; the QPointer is then null and
    // this delete does nothing. Otherwise the column goes with the surface, and its connections
    // end with it.
    ~QtPdfPagesSurface() override { delete column_.data(); }

    QWidget* widget() override { return column_; }
    bool load(const QString& path) override { return column_->load(path); }
    int pageCount() const override { return column_->pageCount(); }
    int currentPage() const override { return column_->currentPage(); }
    void jump(int page) override { column_->jump(page); }

    void setCurrentPageChanged(std::function<void(int)> changed) override
    {
        // Dropping the former connection first keeps at most one callback attached. An empty
        // function therefore just detaches, and on the first call the handle is still empty and
        // there is nothing to disconnect.
        QObject::disconnect(pageConnection_);
        if (changed)
            pageConnection_ = QObject::connect(column_, &PdfPageColumn::currentPageChanged, column_,
                                               [changed = std::move(changed)](int page) { changed(page); });
    }

    QRectF pageRect(int page) const override { return column_->pageRect(page); }
    QRectF visibleRect() const override { return column_->visibleRect(); }
    QList<int> visiblePages() const override { return column_->visiblePages(); }

    void setViewChanged(std::function<void()> changed) override
    {
        QObject::disconnect(viewConnection_);
        if (changed)
            viewConnection_ = QObject::connect(column_, &PdfPageColumn::viewChanged, column_, std::move(changed));
    }

    std::optional<Selection> selection() const override
    {
        // Copied from the column's own struct into the interface's type of the same name, so the
        // result does not change with later drags.
        const auto& selected = column_->selection();
        if (!selected)
            return std::nullopt;
        return Selection{selected->text, selected->firstPage};
    }

    void setSelectionChanged(std::function<void(const std::optional<Selection>&)> changed) override
    {
        QObject::disconnect(selectionConnection_);
        // The signal carries no data, so the callback gets the selection read at that moment,
        // nullopt once it is cleared. Capturing this is possible because the destructor deletes
        // the column, the sender, before the members go.
        if (changed)
            selectionConnection_ = QObject::connect(column_, &PdfPageColumn::selectionChanged, column_,
                                                    [this, changed = std::move(changed)] { changed(selection()); });
    }

private:
    QPointer<PdfPageColumn> column_;
    QMetaObject::Connection pageConnection_;
    QMetaObject::Connection viewConnection_;
    QMetaObject::Connection selectionConnection_;
};

class QtAudioPlayback final : public AudioPlayback {
public:
    explicit QtAudioPlayback(Listener listener) : listener_(std::move(listener))
    {
        // QMediaPlayer plays no sound until it is given an audio output.
        player_.setAudioOutput(&output_);
        QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, &player_, [this](QMediaPlayer::PlaybackState state) {
            // A listener may leave any of its functions empty, hence the test before each call.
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

    // Four statuses are told apart; the rest, such as LoadedMedia or BufferedMedia, arrive as
    // other.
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

    // Declared before player_ and so destroyed after it, since the lambdas connected to the player
    // read it.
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
    // Opened just for the count and closed again on return. A missing or damaged file does not
    // reach Ready and gives nullopt, which keeps it apart from a count of 0.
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
        // Pages count from 0, so a document of 5 pages takes 0 to 4. A size with a side of zero or
        // less, such as 0 x 800, is empty; either case gives a null image.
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
    // On the heap because the renderer takes the document over and keeps it open for later render
    // calls.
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
