/*
 * Resolves a card's media before a CardHTMLView shows it, with pulsing rings standing in until the
 * first result. Nothing is requested until the first show event; from then on a changed HTML
 * cancels the running task and starts another. A generation number, raised with each request,
 * decides whether an arriving result may still reach the card.
 */
#include "SorvelFeatureFlashcards/CardRendering/FlashcardHTMLPreview.h"

#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"

#include <QGridLayout>
#include <QStackedLayout>

namespace sorvel {

FlashcardHTMLPreview::FlashcardHTMLPreview(QString setId, QString html,
                                           std::shared_ptr<FlashcardMediaRepository> mediaRepository, QWidget* parent)
    : QWidget(parent), setId_(std::move(setId)), html_(std::move(html)), media_(std::move(mediaRepository))
{
    setObjectName(QStringLiteral("flashcards.preview"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    progress_ = new QWidget(this);
    progress_->setObjectName(QStringLiteral("flashcards.preview.progress"));
    auto* centre = new QGridLayout(progress_);
    auto* rings = new PulsingRingsIndicator(progress_);
    rings->setFixedSize(28, 28);
    rings->setAnimating(true);
    centre->addWidget(rings, 0, 0, Qt::AlignCenter);
    card_ = new CardHTMLView(this);
    card_->setObjectName(QStringLiteral("flashcards.preview.card"));
    stack_->addWidget(progress_);
    stack_->addWidget(card_);
}

FlashcardHTMLPreview::~FlashcardHTMLPreview()
{
    task_.cancel();
}

void FlashcardHTMLPreview::setHtml(const QString& html)
{
    if (html == html_)
        return;
    html_ = html;
    // Before the first show there is no request to replace, so the new HTML is only stored and
    // showEvent picks it up.
    if (requested_)
        hydrate();
}

void FlashcardHTMLPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!requested_ || *requested_ != html_)
        hydrate();
}

void FlashcardHTMLPreview::hydrate()
{
    task_.cancel();
    requested_ = html_;
    const quint64 generation = ++generation_;
    auto arrive = [this, generation](const QString& hydrated) {
        if (generation != generation_)
            return;
        hydrated_ = hydrated;
        card_->setHtml(hydrated);
        stack_->setCurrentWidget(card_);
    };
    // The work captures copies of its inputs instead of the widget. Without a repository, or when
    // the work throws, the HTML is shown as it was given.
    task_ = runTask(
        this,
        [media = media_, setId = setId_, html = html_] { return media ? media->hydrateHTML(setId, html) : html; },
        arrive, [arrive, html = html_](std::exception_ptr) { arrive(html); });
}

} // namespace sorvel
