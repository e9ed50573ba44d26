#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class QSize;
class QWidget;

namespace sorvel {

// A PDF shown as one scrolling column of pages fitted to the width, drawn off the GUI thread. The
// learner drags across text to select it (drawn over the pages; Ctrl+C copies it), pages with
// Page Up, Page Down, Home and End, and zooms with Ctrl+plus (or Ctrl+=), Ctrl+minus, Ctrl+0 (the
// width again) and Ctrl with the wheel; a page zoomed past the width scrolls sideways too.
class PdfPagesSurface {
public:
    // What the learner selected: its text as the document gives it and the first page it touches.
    struct Selection {
        QString text;
        // 0-based.
        int firstPage = 0;
    };

    virtual ~PdfPagesSurface() = default;
    // The widget showing the pages; the surface owns it.
    virtual QWidget* widget() = 0;
    // Opens the file; whether it could be read.
    virtual bool load(const QString& path) = 0;
    virtual int pageCount() const = 0;
    // 0-based: the page at the vertical centre of the shown part.
    virtual int currentPage() const = 0;
    // Shows the page's top at the top.
    virtual void jump(int page) = 0;
    // Called when the page on screen changes, by scrolling or by a jump.
    virtual void setCurrentPageChanged(std::function<void(int page)> changed) = 0;

    // Places in the column, y downwards: a page's rectangle and the part shown.
    virtual QRectF pageRect(int page) const = 0;
    virtual QRectF visibleRect() const = 0;
    // The pages at least partly shown, top to bottom.
    virtual QList<int> visiblePages() const = 0;
    // Called after the shown part moved or changed its size.
    virtual void setViewChanged(std::function<void()> changed) = 0;

    virtual std::optional<Selection> selection() const = 0;
    // Called when a drag ends with a new selection, or the selection goes.
    virtual void setSelectionChanged(std::function<void(const std::optional<Selection>&)> changed) = 0;
};

// A PDF opened to draw its pages as pictures. Not for the GUI thread: open and draw on a worker,
// one call at a time.
class PdfPageRenderer {
public:
    virtual ~PdfPageRenderer() = default;
    virtual int pageCount() const = 0;
    // The page (0-based) drawn to fill `pixels`; a null image when it cannot be drawn.
    virtual QImage render(int page, const QSize& pixels) = 0;
};

// One audio item at a time, positions in milliseconds.
class AudioPlayback {
public:
    enum class State { stopped, playing, paused };
    enum class Status { other, buffering, stalled, ended, invalid };
    struct Listener {
        std::function<void(State)> stateChanged;
        std::function<void(Status)> statusChanged;
        std::function<void(const QString& message)> failed;
    };

    virtual ~AudioPlayback() = default;
    virtual void setSource(const QUrl& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 positionMs) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual double playbackRate() const = 0;
    virtual State state() const = 0;
    virtual QString errorString() const = 0;
};

// The media of the reading and narration side (Qt PDF and Qt Multimedia), kept in the
// "SorvelReadingMedia" plugin: the first window never loads those libraries.
class ReadingMedia {
public:
    virtual ~ReadingMedia() = default;
    virtual std::unique_ptr<PdfPagesSurface> makePdfSurface(QWidget* parent) = 0;
    // The page count of the file; nothing when it cannot be read.
    virtual std::optional<int> pdfPageCount(const QString& path) = 0;
    // The file opened for drawing; null when it is no readable PDF.
    virtual std::unique_ptr<PdfPageRenderer> openPdfRenderer(const QString& path) = 0;
    // The listener is called on the calling thread.
    virtual std::unique_ptr<AudioPlayback> makeAudioPlayback(AudioPlayback::Listener listener) = 0;

    // Loaded on first use; null when the plugin is missing.
    static ReadingMedia* shared();
};

} // namespace sorvel

#define SORVEL_READING_MEDIA_IID "app.sorvel.desktop.ReadingMedia/1"
Q_DECLARE_INTERFACE(sorvel::ReadingMedia, SORVEL_READING_MEDIA_IID)
