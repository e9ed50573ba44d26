#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/HtmlStripper.h"
#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelFeatureFlashcards/CardRendering/CardWebEngine.h"
#include "SorvelFeatureFlashcards/CardRendering/OcclusionCardFace.h"
#include "SorvelMarkdown/Html/MathHTMLRenderer.h"
#include "SorvelMarkdown/Math/MathSegment.h"

#include <QMouseEvent>
#include <QBoxLayout>
#include <QChildEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtMath>
#include <QWheelEvent>

#include <cstdlib>

namespace sorvel {

namespace {

// What the page would cover stays covered here: a blank not revealed becomes a gap, and an
// image-occlusion mask that is not asked for is left out (it names a label of a figure this face
// cannot show). An image gives its alternative text.
QString coveredBlanks(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9:-]*)\\b([^>]*)>"));
    static const QRegularExpression blank(QStringLiteral("\\bdata-blank\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto hasClass = [](const QString& attributes, QLatin1String name) {
        return FlashcardBlankHTML::attributeValue(QStringLiteral("class"), attributes)
            .value_or(QString())
            .split(QLatin1Char(' '), Qt::SkipEmptyParts)
            .contains(name);
    };
    QString out;
    qsizetype copied = 0;
    auto tags = tag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch start = tags.next();
        const QString name = start.captured(2).toLower();
        const QString attributes = start.captured(3);
        if (start.captured(1).isEmpty() && name == QLatin1String("img")) {
            out += html.mid(copied, start.capturedStart() - copied);
            const QString alt = FlashcardBlankHTML::attributeValue(QStringLiteral("alt"), attributes).value_or(QString());
            out += QLatin1Char(' ') + alt + QLatin1Char(' ');
            copied = start.capturedEnd();
            continue;
        }
        if (!start.captured(1).isEmpty() || attributes.endsWith(QLatin1Char('/')) || !blank.match(attributes).hasMatch())
            continue;
        // The blank's content runs to its own end tag.
        qsizetype contentEnd = html.size();
        qsizetype end = html.size();
        for (int depth = 1; tags.hasNext();) {
            const QRegularExpressionMatch inner = tags.next();
            if (inner.captured(2).toLower() != name || inner.captured(3).endsWith(QLatin1Char('/')))
                continue;
            depth += inner.captured(1).isEmpty() ? 1 : -1;
            if (depth == 0) {
                contentEnd = inner.capturedStart();
                end = inner.capturedEnd();
                break;
            }
        }
        out += html.mid(copied, start.capturedStart() - copied);
        copied = end;
        const bool revealed = FlashcardBlankHTML::attributeValue(QStringLiteral("data-reveal"), attributes) ==
                              QLatin1String("true");
        const bool mask = hasClass(attributes, QLatin1String("occlusion-mask"));
        if (mask && !hasClass(attributes, QLatin1String("occlusion-target")))
            continue;
        out += revealed ? QLatin1Char(' ') + html.mid(start.capturedEnd(), contentEnd - start.capturedEnd()) + QLatin1Char(' ')
                        : QStringLiteral(" [\u2026] ");
    }
    return out + html.mid(copied);
}

} // namespace

QString CardHTMLView::textWithoutEngine(const QString& html)
{
    static const QRegularExpression blockEnd(QStringLiteral("(</(h[1-6]|p|div|li|section)>|<br\\s*/?>)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineBreak(QStringLiteral("\\s*\n\\s*"));
    QString lines = coveredBlanks(html);
    lines.replace(blockEnd, QStringLiteral("\\1\n"));
    return HtmlStripper::strip(lines).replace(lineBreak, QStringLiteral("\n"));
}

CardHTMLView::CardHTMLView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    onThemeChange(this, [this] {
        if (surface_)
            surface_->setPageColor(surfaceColor_.current());
        refresh();
    });
}

void CardHTMLView::setSurfaceColor(ThemeColor color)
{
    surfaceColor_ = std::move(color);
    if (surface_)
        surface_->setPageColor(surfaceColor_.current());
}

void CardHTMLView::setPageScrolls(bool on)
{
    if (on == pageScrolls_)
        return;
    pageScrolls_ = on;
    if (surface_ && loadCount_ > 0)
        surface_->runScript(CardPage::overflowScript(pageScrolls_));
}

void CardHTMLView::setGrowsWithPage(bool on)
{
    if (on == growsWithPage_)
        return;
    growsWithPage_ = on;
    if (surface_ && loadCount_ > 0)
        surface_->runScript(CardPage::growsWithViewScript(growsWithPage_));
}

CardHTMLView::~CardHTMLView()
{
    typesetting_.cancel();
}

void CardHTMLView::setHtml(const QString& html)
{
    html_ = html;
    refresh();
}

void CardHTMLView::setReduceMotion(bool on)
{
    if (on == reduceMotion_)
        return;
    reduceMotion_ = on;
    refresh();
}

QSize CardHTMLView::sizeHint() const
{
    const QSize base = QWidget::sizeHint();
    return {base.width(), std::max({base.height(), minimumHeight(), contentsHeight_})};
}

void CardHTMLView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void CardHTMLView::refresh()
{
    // A page is made only for a view on screen; showing the view brings it up to date.
    if (!isVisible())
        return;
    switch (coordinator_.update(html_, reduceMotion_, ThemeEnvironment::shared().colorScheme())) {
    case CardPageCoordinator::Action::none:
        return;
    case CardPageCoordinator::Action::applyColorScheme:
        if (surface_ && loadCount_ > 0)
            surface_->runScript(CardPage::appearanceScript(coordinator_.colorScheme()));
        return;
    case CardPageCoordinator::Action::load:
        break;
    }
    const quint64 generation = ++generation_;
    loadingPage_ = true;
    typesetting_.cancel();
    if (!MathSegment::containsMath(html_)) {
        loadPage(html_);
        return;
    }
    // Formulas take the light appearance's ink; the page inverts them in the dark one.
    const ThemeColor::Components c = Theme::Colors::resolvedComponents(Theme::Colors::textPrimary(), Theme::ColorScheme::light);
    const QColor ink = QColor::fromRgbF(c.red, c.green, c.blue, c.opacity);
    typesetting_ = runTask(
        this, [html = html_, ink] { return MathHTMLRenderer::render(html, CardPage::baseFontSize, ink); },
        [this, generation](const QString& body) {
            if (generation == generation_)
                loadPage(body);
        },
        [this, generation, html = html_](std::exception_ptr) {
            if (generation == generation_)
                loadPage(html);
        });
}

void CardHTMLView::watchForTheKeyboard(QWidget* part)
{
    // A card that takes the keyboard takes it whole: its page, made later than the controls beside
    // it and answering keys on its own time, would stand in Tab's round out of place.
    QList<QWidget*> parts = part->findChildren<QWidget*>();
    parts.prepend(part);
    for (QWidget* each : std::as_const(parts)) {
        each->installEventFilter(this);
        if (focusPolicy() != Qt::NoFocus)
            each->setFocusPolicy(Qt::NoFocus);
    }
}

void CardHTMLView::keepShadowsOffThePage()
{
    // The engine's page is composed onto the window by the GPU; a shadow above it draws its widget
    // from a picture, in which the page is blank: the card showed empty.
    if (surface_)
        turnShadowsOffAbove(this);
}

bool CardHTMLView::passWheelOn(QEvent* event)
{
    // The engine keeps a wheel its page does not scroll by, and tells nothing around it: the page
    // around the card would never hear it. Such a wheel goes to that page here.
    if (event->type() != QEvent::Wheel)
        return false;
    const auto* wheel = static_cast<const QWheelEvent*>(event);
    if (pageScrolls_ && pageScrollsBy(wheel->angleDelta().isNull() ? wheel->pixelDelta() : wheel->angleDelta()))
        return false;
    return passWheelToPage(this, event);
}

bool CardHTMLView::pageScrollsBy(QPoint delta) const
{
    // A card that grows with its page clips it: however far its height is behind the page's as
    // the engine tells it, the page has no scroll of its own.
    if (!surface_ || growsWithPage_)
        return false;
    // A page whose height is not known yet keeps what it is given, as the engine would.
    if (contentsHeight_ <= 0)
        return true;
    // Sideways is the page's (a wide table, a formula), as its own bar shows.
    if (std::abs(delta.x()) > std::abs(delta.y()))
        return true;
    // Less than a pixel to go is none: the page's height is a fraction, the view's whole pixels.
    const bool up = scrolledTo_ >= 1;
    const bool down = scrolledTo_ + surface_->widget()->height() + 1 < contentsHeight_;
    if (delta.y() > 0)
        return up;
    if (delta.y() < 0)
        return down;
    return up || down;
}

bool CardHTMLView::eventFilter(QObject* watched, QEvent* event)
{
    if (passWheelOn(event))
        return true;
    if (event->type() == QEvent::ChildAdded)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            watchForTheKeyboard(child);
    // The page may still ask for the keyboard itself.
    if (event->type() == QEvent::FocusIn && focusPolicy() != Qt::NoFocus) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QMetaObject::invokeMethod(this, [this, reason] { setFocus(reason); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void CardHTMLView::keyPressEvent(QKeyEvent* event)
{
    // The keys that move through a page move through the card's.
    static const QHash<int, QString> scrolls{
        {Qt::Key_Up, QStringLiteral("window.scrollBy(0, -40)")},
        {Qt::Key_Down, QStringLiteral("window.scrollBy(0, 40)")},
        {Qt::Key_PageUp, QStringLiteral("window.scrollBy(0, -window.innerHeight * 0.9)")},
        {Qt::Key_PageDown, QStringLiteral("window.scrollBy(0, window.innerHeight * 0.9)")},
        {Qt::Key_Home, QStringLiteral("window.scrollTo(0, 0)")},
        {Qt::Key_End, QStringLiteral("window.scrollTo(0, document.body.scrollHeight)")},
    };
    if (surface_ && event->modifiers() == Qt::NoModifier && scrolls.contains(event->key())) {
        surface_->runScript(scrolls.value(event->key()));
        return;
    }
    QWidget::keyPressEvent(event);
}

void CardHTMLView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepShadowsOffThePage();
    refresh();
}

bool CardHTMLView::ensureSurface()
{
    if (surface_)
        return true;
    if (text_)
        return false;
    const QPointer<CardHTMLView> self(this);
    CardWebSurface::Callbacks callbacks;
    callbacks.loadFinished = [self](bool ok) {
        if (self)
            self->pageFinished(ok);
    };
    callbacks.clicked = [self] {
        if (self)
            emit self->clicked();
    };
    callbacks.contentsSizeChanged = [self](const QSizeF& size) {
        // Whole pixels up: a view a fraction shorter than its page would give it a scroll bar.
        if (self && qCeil(size.height()) != self->contentsHeight_) {
            self->contentsHeight_ = qCeil(size.height());
            self->updateGeometry();
        }
    };
    callbacks.scrollPositionChanged = [self](const QPointF& position) {
        if (self)
            self->scrolledTo_ = position.y();
    };
    surface_ = CardWebEngine::createSurface(this, std::move(callbacks));
    if (surface_) {
        surface_->setPageColor(surfaceColor_.current());
        // A card that does not take the keyboard itself keeps its page out of Tab's round too: made
        // once the page renders, it would stand in the round only on a machine fast enough.
        if (focusPolicy() == Qt::NoFocus)
            KeyboardConventions::passTabOver(this);
        layout()->addWidget(surface_->widget());
        watchForTheKeyboard(surface_->widget());
        keepShadowsOffThePage();
        return true;
    }
    text_ = new ThemedText(QString(), [] { return Theme::Typography::font(Theme::Typography::TextStyle::body); },
                           Theme::Colors::textPrimary(), this);
    text_->setAlignment(Qt::AlignCenter);
    layout()->addWidget(text_);
    return false;
}

void CardHTMLView::loadPage(const QString& body)
{
    pageText_ = CardPage::pageText(body, reduceMotion_, coordinator_.colorScheme(), growsWithPage_);
    ++loadCount_;
    pageGeneration_ = generation_;
    if (ensureSurface()) {
        scrolledTo_ = 0;
        surface_->load(pageText_.toUtf8());
        return;
    }
    shownText_ = textWithoutEngine(html_);
    // An image-occlusion figure is drawn with its masks, the card's other text under it.
    const std::optional<OcclusionCardHTML::ReadFigure> figure = OcclusionCardHTML::read(html_);
    if (figure && !occlusionFace_) {
        occlusionFace_ = new OcclusionCardFace(this);
        static_cast<QBoxLayout*>(layout())->insertWidget(0, occlusionFace_, 1);
    }
    if (occlusionFace_) {
        occlusionFace_->setVisible(figure.has_value());
        if (figure)
            occlusionFace_->setFigure(*figure, OcclusionCardFace::pictureAt(figure->imageSource));
    }
    const QString text = figure ? textWithoutEngine(figure->rest) : shownText_;
    text_->setText(text);
    text_->setVisible(!text.trimmed().isEmpty() || !figure);
    loadingPage_ = false;
    emit pageShown();
}

void CardHTMLView::pageFinished(bool ok)
{
    // The appearance in force now, which may have changed while the page loaded.
    surface_->runScript(CardPage::appearanceScript(coordinator_.colorScheme()));
    if (!pageScrolls_)
        surface_->runScript(CardPage::overflowScript(false));
    if (growsWithPage_)
        surface_->runScript(CardPage::growsWithViewScript(true));
    if (ok)
        surface_->runScript(CardPage::askedLabelScript());
    const QPointer<CardHTMLView> self(this);
    const int load = loadCount_;
    if (!ok) {
        // What the engine shows instead is no page to wait for.
        if (pageGeneration_ == generation_)
            loadingPage_ = false;
        return;
    }
    surface_->readText([self, load](const QString& text) {
        if (!self || self->loadCount_ != load)
            return;
        self->shownText_ = text;
        // Unless newer HTML is being typeset meanwhile.
        if (self->pageGeneration_ == self->generation_)
            self->loadingPage_ = false;
        emit self->pageShown();
    });
}

} // namespace sorvel
