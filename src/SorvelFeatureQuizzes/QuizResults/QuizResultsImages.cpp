/*
 * Shows pictures fetched for the quiz results, in two steps. The figure widget asks the repository
 * for the address behind its figure's hash, checks it against the source's rules and hands it to
 * the image widget, which loads, decodes and paints it. Both steps run as tasks whose callbacks
 * compare a captured counter with the current one, so a late reply for an earlier figure or
 * address changes nothing. A failure in either step ends in a label or a placeholder text.
 */
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Foundation/LoopbackHost.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>

namespace sorvel {

namespace {

using QuizViews::text;

} // namespace

// A data address has no host and is refused here, which is why setUrl() looks for a carried image
// before it asks.
bool QuizImageSource::accepts(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return scheme == u"http" && allowLoopbackHttp && isLoopbackHost(url.host());
}

namespace {

// The bytes of an image carried in its own address ("data:image/...;base64,..."); none for
// another address.
std::optional<QByteArray> carriedImage(const QUrl& url)
{
    if (url.scheme().compare(u"data", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    const qsizetype comma = path.indexOf(QLatin1Char(','));
    // Without a comma indexOf() gives -1 and left(-1) the whole path, which the test below turns
    // away. For "data:image/png;base64,AAAA" the head is "image/png;base64" and the payload
    // "AAAA".
    const QString head = path.left(comma);
    if (comma < 0 || !head.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) || !head.endsWith(QLatin1String(";base64")))
        return std::nullopt;
    return QByteArray::fromBase64(path.mid(comma + 1).toLatin1());
}

} // namespace

QuizRemoteImage::QuizRemoteImage(QuizImageSource source, QString placeholder, QWidget* parent)
    : QWidget(parent), source_(std::move(source))
{
    placeholder_ = new QLabel(placeholder, this);
    placeholder_->setObjectName(QStringLiteral("quiz.image.placeholder"));
    placeholder_->setTextFormat(Qt::PlainText);
    placeholder_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(placeholder_);
}

QuizRemoteImage::~QuizRemoteImage() { fetch_.cancel(); }

// isVisible() is also false while the window is not shown, so the missing image is asked about
// too.
QString QuizRemoteImage::placeholderText() const { return placeholder_->isVisible() || !hasImage() ? placeholder_->text() : QString(); }

void QuizRemoteImage::setUrl(const std::optional<QUrl>& url)
{
    fetch_.cancel();
    // Each call takes a new number; a callback carrying an older one returns without touching
    // image_ or failed_ and without a signal.
    const quint64 generation = ++generation_;
    image_ = QImage();
    failed_ = false;
    placeholder_->show();
    updateGeometry();
    update();
    // An image carried in its address (the demo's figures) needs no fetch, only the decoding.
    const std::optional<QByteArray> carried = url ? carriedImage(*url) : std::nullopt;
    // No address clears the widget without a failure or a signal. A refused address fails at once
    // and emits loadEnded() before setUrl() returns, so a listener has to be connected by then.
    if (!url || (!carried && (!source_.fetcher || !source_.accepts(*url)))) {
        failed_ = url.has_value();
        if (failed_)
            emit loadEnded();
        return;
    }
    if (!carried)
        ++fetches_;
    // The work captures copies of the fetcher, the address and the carried bytes, not the widget.
    // A status outside 200 to 299 and undecodable bytes both come back as a null image, which the
    // first callback treats as a failure.
    fetch_ = runTask(
        this,
        [fetcher = source_.fetcher, address = *url, carried] {
            QByteArray body;
            if (carried) {
                body = *carried;
            } else {
                UrlFetching::Reply reply = fetcher->get(address);
                if (reply.statusCode < 200 || reply.statusCode > 299)
                    return QImage();
                body = std::move(reply.body);
            }
            QBuffer buffer;
            buffer.setData(body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            // Applies the orientation stored in the file, so image_.size() is the size as
            // displayed.
            reader.setAutoTransform(true);
            return reader.read();
        },
        [this, generation](const QImage& image) {
            if (generation != generation_)
                return;
            if (image.isNull()) {
                failed_ = true;
                emit loadEnded();
                return;
            }
            image_ = image;
            placeholder_->hide();
            // The size hints answered for the placeholder until now; the layout has to ask again.
            updateGeometry();
            update();
            emit loadEnded();
        },
        [this, generation](const std::exception_ptr&) {
            if (generation != generation_)
                return;
            failed_ = true;
            emit loadEnded();
        });
}

QSize QuizRemoteImage::sizeHint() const
{
    if (image_.isNull())
        return placeholder_->sizeHint();
    return image_.size();
}

int QuizRemoteImage::heightForWidth(int width) const
{
    if (image_.isNull() || image_.width() <= 0)
        return placeholder_->sizeHint().height();
    // An 800 x 400 image gives 200 for a width of 400, and stays at 400 for a width of 1000. The
    // product is formed in double, so the fraction is cut only at the end.
    return int(double(std::min(width, image_.width())) * image_.height() / image_.width());
}

void QuizRemoteImage::paintEvent(QPaintEvent*)
{
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In a 1000 x 400 widget an 800 x 400 image keeps its size and starts at x = 100, the spare
    // width split between both sides.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), image_);
}

QuizResultsFigure::QuizResultsFigure(QuizFigure figure, std::shared_ptr<QuizzesRepository> repository, QString setId,
                                     QuizImageSource source, QWidget* parent)
    : QWidget(parent), figure_(std::move(figure)), repository_(std::move(repository)), setId_(std::move(setId)),
      source_(std::move(source))
{
    setObjectName(QStringLiteral("quiz.results.figure"));
    stack_ = new QStackedLayout(this);
    spinner_ = new ActivityIndicator(ActivityIndicator::Size::regular, Theme::Colors::textSecondary());
    unavailableLabel_ = new QWidget;
    unavailableLabel_->setObjectName(QStringLiteral("quiz.results.figure.unavailable"));
    auto* row = new QHBoxLayout(unavailableLabel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new SymbolView(QStringLiteral("photo"), [] { return Theme::Typography::font(Theme::Typography::TextStyle::footnote); },
                                  Theme::Colors::textSecondary()));
    row->addWidget(QuizViews::label(text("Figure unavailable"), Theme::Typography::TextStyle::footnote,
                                    Theme::Colors::textSecondary()), 1);
    image_ = new QuizRemoteImage(source_, text("Figure preview unavailable"));
    stack_->addWidget(spinner_);
    stack_->addWidget(unavailableLabel_);
    stack_->addWidget(image_);
    // Comes last because resolve() calls render(), which needs the stack and its pages.
    resolve();
}

QuizResultsFigure::~QuizResultsFigure() { resolving_.cancel(); }

void QuizResultsFigure::setFigure(QuizFigure figure)
{
    // Compared before the move, while figure_ still holds the old figure. With an equal id the
    // address, or the request still running for it, is kept.
    const bool sameKey = figure.id() == figure_.id();
    figure_ = std::move(figure);
    if (!sameKey)
        resolve();
}

void QuizResultsFigure::resolve()
{
    resolving_.cancel();
    const quint64 key = ++key_;
    setAccessibleName(figure_.alt.value_or(text("Figure")));
    if (!figure_.hash) {
        unavailable_ = true;
        render();
        return;
    }
    render();
    resolving_ = runTask(
        this,
        [repository = repository_, setId = setId_, hash = *figure_.hash] { return repository->figureImageURL(setId, hash); },
        [this, key](const std::optional<QString>& address) {
            if (key != key_)
                return;
            // Strict parsing makes a malformed address invalid instead of repairing it, and a
            // missing one becomes an empty, equally invalid QUrl. The source is asked here
            // already, so a refused address does not reach the image widget.
            const QUrl parsed = address ? QUrl(*address, QUrl::StrictMode) : QUrl();
            if (parsed.isValid() && source_.accepts(parsed))
                url_ = parsed;
            else
                url_.reset();
            unavailable_ = !url_;
            if (url_)
                image_->setUrl(url_);
            render();
        },
        [this, key](const std::exception_ptr&) {
            if (key != key_)
                return;
            unavailable_ = true;
            render();
        });
}

void QuizResultsFigure::render()
{
    if (url_)
        stack_->setCurrentWidget(image_);
    else
        stack_->setCurrentWidget(unavailable_ ? unavailableLabel_ : spinner_);
}

} // namespace sorvel

#include "moc_QuizResultsImages.cpp"
