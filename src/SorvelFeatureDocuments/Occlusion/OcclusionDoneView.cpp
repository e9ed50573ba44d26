#include "SorvelFeatureDocuments/Occlusion/OcclusionDoneView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureMap.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using Phase = OcclusionReviewFigure::Phase::Kind;
using Commit = OcclusionReviewFigure::Commit::Kind;
using Status = OcclusionDoneView::Summary::Row::Status;

QString made(const OcclusionSaveReceipt& receipt)
{
    return receipt.quizId ? counted("%Ln question", "%Ln questions", receipt.count) : counted("%Ln card", "%Ln cards", receipt.count);
}

} // namespace

OcclusionDoneView::OcclusionDoneView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("occlusion.doneStage"));
    layout_ = column(this, 0);
    onPartChanged(inputs_.viewModel, this,
                  [model = inputs_.viewModel] {
                      return std::tuple(model->session(), model->stopNotice(), model->mode(), model->product(),
                                        model->figureImages().keys());
                  },
                  [this] { render(); });
    render();
}

OcclusionDoneView::Summary OcclusionDoneView::summary(const OcclusionReviewSession& session, OcclusionProduct product,
                                                     const Inputs& actions)
{
    Summary summary;
    const QList<OcclusionReviewFigure> listed = session.shownFigures();
    qint64 total = 0;
    int madeFigures = 0;
    QList<QString> quizIds;
    bool anySaving = false;
    for (const OcclusionReviewFigure& figure : listed) {
        anySaving = anySaving || figure.commit.kind == Commit::saving;
        if (figure.made) {
            ++madeFigures;
            total += figure.made->count;
            if (figure.made->quizId)
                quizIds.append(*figure.made->quizId);
        }
        Summary::Row row{figure.id, Status::notMade, text("Not made"), false};
        switch (figure.phase.kind) {
        case Phase::dropped:
            row = {figure.id, Status::dropped, text("No labels · dropped"), false};
            break;
        case Phase::unread:
            row = {figure.id, Status::unread, text("Could not be read"), false};
            break;
        case Phase::stopped:
            row = figure.proposal ? Summary::Row{figure.id, Status::notMade, text("Not made"), false}
                                  : Summary::Row{figure.id, Status::notRead, text("Not read"), false};
            break;
        default:
            if (figure.commit.kind == Commit::saving)
                row = {figure.id, Status::saving, {}, false};
            else if (figure.commit.kind == Commit::failed)
                row = {figure.id, Status::failed, text("Could not save"), false};
            else if (figure.made)
                row = {figure.id, Status::made, made(*figure.made), false};
            row.enabled = figure.phase.kind != Phase::review || figure.hasUnhiddenLabels();
            break;
        }
        summary.rows.append(row);
    }
    if (total > 0 && quizIds.size() == madeFigures)
        summary.title = text("%1 in %2").arg(counted("%Ln question", "%Ln questions", total),
                                             counted("%Ln quiz", "%Ln quizzes", quizIds.size()));
    else if (total > 0)
        summary.title = counted("%Ln card made", "%Ln cards made", total);
    else if (anySaving)
        summary.title = text("Saving…");
    else if (product == OcclusionProduct::quiz)
        summary.title = text("No questions made");
    else
        summary.title = text("No cards made");
    summary.subtitle = anySaving
                           ? counted("From %Ln figure. Tap a figure to change its cards. Still saving the last one.",
                                     "From %Ln figures. Tap a figure to change its cards. Still saving the last one.", madeFigures)
                           : counted("From %Ln figure. Tap a figure to change its cards.",
                                     "From %Ln figures. Tap a figure to change its cards.", madeFigures);
    if (!quizIds.isEmpty() && actions.onOpenQuiz) {
        summary.buttons << (quizIds.size() == 1 ? text("Open quiz") : text("Open Quizzes"));
        if (quizIds.size() == 1)
            summary.quizId = quizIds.first();
    }
    if (quizIds.isEmpty() && madeFigures > 0 && actions.onStudy)
        summary.buttons << text("Study flashcards");
    if (quizIds.isEmpty() && madeFigures > 0 && actions.onOpenFlashcards)
        summary.buttons << text("Open Flashcards");
    summary.buttons << text("Done");
    return summary;
}

void OcclusionDoneView::render()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const Summary shown = summary(model->session(), model->product(), inputs_);
    auto* body = new QWidget;
    auto* layout = column(body, 24);
    layout->setContentsMargins(24, 10, 24, 24);
    auto* header = new QWidget;
    auto* headerColumn = column(header, 4);
    auto* title = label(shown.title, TextStyle::largeTitle, Theme::Colors::textPrimary(), Weight::bold);
    title->setObjectName(QStringLiteral("occlusion.done.title"));
    headerColumn->addWidget(title);
    auto* subtitle = label(shown.subtitle, TextStyle::subheadline, Theme::Colors::textSecondary());
    subtitle->setObjectName(QStringLiteral("occlusion.done.subtitle"));
    headerColumn->addWidget(subtitle);
    layout->addWidget(header);
    if (const auto& notice = model->stopNotice()) {
        auto* callout = new SorvelCallout(notice->message, std::nullopt, std::nullopt, SorvelCalloutTone::caution);
        callout->setObjectName(QStringLiteral("occlusion.done.stopNotice"));
        layout->addWidget(callout);
    }
    if (QWidget* sample = sampleCard())
        layout->addWidget(sample);
    auto* list = new QWidget;
    auto* listLayout = column(list, 8);
    listLayout->addWidget(label(text("Where they came from"), TextStyle::footnote, Theme::Colors::textSecondary(), Weight::semibold));
    const QList<OcclusionReviewFigure> listed = model->session().shownFigures();
    for (qsizetype i = 0; i < listed.size() && i < shown.rows.size(); ++i)
        listLayout->addWidget(figureRow(listed[i], shown.rows[i]));
    layout->addWidget(list);
    layout->addStretch(1);

    auto* scroll = scrollArea(body);

    auto* bar = new QWidget;
    auto* barLayout = column(bar, 8);
    for (const QString& titleText : shown.buttons) {
        SorvelButton* closing = nullptr;
        if (titleText == text("Done")) {
            closing = button(titleText, SorvelGhostButtonStyle{}, QStringLiteral("occlusion.done"), inputs_.onDone);
        } else if (titleText == text("Study flashcards")) {
            closing = button(titleText, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.done.study"), inputs_.onStudy);
        } else if (titleText == text("Open Flashcards")) {
            closing = button(titleText, SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.done.openFlashcards"),
                             inputs_.onOpenFlashcards);
        } else {
            closing = button(titleText, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.done.openQuiz"),
                             [open = inputs_.onOpenQuiz, id = shown.quizId] { open(id); });
        }
        barLayout->addWidget(closing);
    }
    auto* content = new QWidget;
    auto* contentLayout = column(content, 0);
    contentLayout->addWidget(scroll, 1);
    contentLayout->addWidget(glassBar(bar));
    replace(layout_, content_, content);
}

QWidget* OcclusionDoneView::sampleCard()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const auto& preview = model->dependencies().cardPreview;
    std::optional<OcclusionReviewFigure> first;
    for (const OcclusionReviewFigure& figure : model->session().shownFigures())
        if (figure.made) {
            first = figure;
            break;
        }
    if (!first || !first->proposal || first->made->request.masks.isEmpty() || !preview)
        return nullptr;
    const OcclusionFigure& detected = first->proposal->figure;
    const auto address = model->figureAddresses().constFind(detected.hash);
    const QList<OcclusionSavedMask>& masks = first->made->request.masks;
    const QString html = OcclusionCardHTML::render(
        detected, address == model->figureAddresses().cend() ? std::nullopt : std::optional<QString>(*address), masks,
        masks.first().id, model->mode(), showingAnswer_);
    QWidget* card = preview(model->setId(), html);
    if (!card)
        return nullptr;
    auto* block = new QWidget;
    auto* layout = column(block, 8);
    auto* heading = new QWidget;
    auto* headingRow = row(heading, 8);
    headingRow->addWidget(label(text("%1 · %2").arg(first->title, pageText(first->pageIndex)), TextStyle::footnote,
                                Theme::Colors::textPrimary(), Weight::semibold),
                          1);
    headingRow->addWidget(label(text("1 of %1").arg(first->made->count), TextStyle::caption, Theme::Colors::textSecondary()));
    layout->addWidget(heading);
    card->setFixedHeight(260);
    card->setObjectName(QStringLiteral("occlusion.done.sample"));
    layout->addWidget(card);
    auto* flip = button(showingAnswer_ ? text("Hide answer") : text("Show answer"), SorvelSecondaryButtonStyle{},
                        QStringLiteral("occlusion.done.showAnswer"), [this] {
                            showingAnswer_ = !showingAnswer_;
                            render();
                        });
    flip->setSymbol(showingAnswer_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    layout->addWidget(flip, 0, Qt::AlignLeft);
    auto* detail = label(madeStyleDetail(*first), TextStyle::caption, Theme::Colors::textSecondary());
    detail->setObjectName(QStringLiteral("occlusion.done.styleDetail"));
    layout->addWidget(detail);
    return sorvelSurface(block, 16);
}

QString OcclusionDoneView::madeStyleDetail(const OcclusionReviewFigure& figure)
{
    // The style the cards were made in; "every label is covered" is not said of cards that leave
    // labels open.
    const OcclusionMode mode = figure.made ? figure.made->request.mode : OcclusionMode::hideAllGuessOne;
    const QList<OcclusionLabel>& made = figure.madeLabels ? *figure.madeLabels : figure.labels;
    const qint64 open = std::count_if(made.cbegin(), made.cend(), [](const OcclusionLabel& label) {
        return label.lane != OcclusionLabel::Lane::hidden && label.state != OcclusionLabel::State::cover;
    });
    if (mode != OcclusionMode::hideAllGuessOne || open == 0)
        return occlusionModeDetail(mode);
    return text("Every covered label is hidden; each card asks for one of them.") + QLatin1Char(' ')
           + counted("%Ln label left uncovered stays visible on the cards.", "%Ln labels left uncovered stay visible on the cards.", open);
}

QWidget* OcclusionDoneView::figureRow(const OcclusionReviewFigure& figure, const Summary::Row& shown)
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    auto* content = new QWidget;
    auto* layout = row(content, 12);
    QWidget* thumbnail = nullptr;
    if (figure.proposal) {
        thumbnail = new OcclusionFigureMap(figure.proposal->figure, model->figureImage(figure), {});
    } else {
        thumbnail = new SymbolView(QStringLiteral("doc.text"), [] { return Theme::Typography::font(TextStyle::title3); },
                                   Theme::Colors::textSecondary());
    }
    thumbnail->setFixedSize(64, 44);
    layout->addWidget(thumbnail);
    auto* texts = new QWidget;
    auto* textColumn = column(texts, 2);
    auto* title = label(figure.title, TextStyle::subheadline, Theme::Colors::textPrimary(), Weight::semibold);
    title->setWrap(false);
    textColumn->addWidget(title);
    textColumn->addWidget(label(pageText(figure.pageIndex), TextStyle::caption, Theme::Colors::textSecondary()));
    layout->addWidget(texts, 1);
    auto* open = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fullWidth = true;
        return look;
    });
    open->setContent(content);
    open->setObjectName(QStringLiteral("occlusion.done.figure.%1").arg(figure.pageNumber()));
    open->setEnabled(shown.enabled);
    connect(open, &SorvelButton::clicked, model, [model, id = figure.id] { model->openFigure(id); });

    auto* line = new QWidget;
    auto* lineLayout = row(line, 12);
    lineLayout->setContentsMargins(8, 8, 8, 8);
    lineLayout->addWidget(open, 1);
    QWidget* status = nullptr;
    switch (shown.status) {
    case Status::saving:
        status = new PulsingRingsIndicator;
        break;
    case Status::failed: {
        status = new QWidget;
        auto* failed = column(status, 4);
        auto* message = label(shown.statusText, TextStyle::footnote, Theme::Colors::dangerText(), Weight::semibold);
        message->setAlignment(Qt::AlignRight);
        failed->addWidget(message);
        auto* retry = button(text("Retry"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.done.retry"),
                             [model, id = figure.id] { model->make(id, false); });
        retry->setAccessibleDescription(figure.commit.message);
        failed->addWidget(retry, 0, Qt::AlignRight);
        break;
    }
    default: {
        const bool primary = shown.status == Status::made;
        status = label(shown.statusText, TextStyle::footnote,
                       shown.status == Status::unread ? Theme::Colors::dangerText()
                       : primary                      ? Theme::Colors::textPrimary()
                                                      : Theme::Colors::textSecondary(),
                       Weight::semibold);
        static_cast<ThemedText*>(status)->setAlignment(Qt::AlignRight);
        break;
    }
    }
    status->setObjectName(QStringLiteral("occlusion.done.status.%1").arg(figure.pageNumber()));
    lineLayout->addWidget(status, 0, Qt::AlignVCenter);
    return sorvelSurface(line, 0);
}

} // namespace sorvel

#include "moc_OcclusionDoneView.cpp"
