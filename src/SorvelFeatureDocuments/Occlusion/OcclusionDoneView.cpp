/*
 * Shows the closing page of a run and keeps it in step with the view model. The constructor builds
 * the widgets once, registers for changes and calls render(), which asks the static summary() for
 * texts, rows and buttons as plain data and writes them into the widgets. Rows go through a keyed
 * list of FigureRow, whose clicks call back into the view model by figure id. The sample card is
 * drawn by renderSample(), which both render() and the flip button call. Buttons are matched by
 * title text, so summary() and render() have to use the same titles.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionDoneView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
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

// The receipt's quizId picks the noun: a count of 4 gives "4 questions" with a quiz id and "4
// cards" without one.
QString made(const OcclusionSaveReceipt& receipt)
{
    return receipt.quizId ? counted("%Ln question", "%Ln questions", receipt.count) : counted("%Ln card", "%Ln cards", receipt.count);
}

// A figure's row, made once and kept while the run lists the figure: its map or document symbol,
// title and page, which reopen it, and its status: a spinner while it saves, a failed save's
// message and Retry, else what was made.
// A row's texts, drawn in the tertiary colour while the row is off (a figure that cannot be
// opened again: dropped, unread), as the button draws only its own fill.
class DoneFigureRowContent final : public QWidget {
public:
    // May stay empty; changeEvent() checks it before calling.
    std::function<void(bool on)> onEnabledChange;

protected:
    // Qt sends EnabledChange down to the children of a widget that is switched on or off, so this
    // content hears of it when the button around it changes. isEnabled() then tells the effective
    // state, parents included.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::EnabledChange && onEnabledChange)
            onEnabledChange(isEnabled());
    }
};

class FigureRow final : public SorvelPanelModifier {
public:
    // Makes the line widget first and hands it to the private constructor, since the base class
    // needs it and the body has to fill the same widget.
    FigureRow(OcclusionFlowViewModel* model, const OcclusionReviewFigure& figure) : FigureRow(model, figure, new QWidget) {}

    // Brings an existing row up to date, and is also what fills a new one, as the constructor
    // leaves the texts empty. The click and Retry handlers and the object names are fixed at
    // construction, so a row has to stay with the figure it was made for.
    void set(const OcclusionReviewFigure& figure, const OcclusionDoneView::Summary::Row& shown)
    {
        // Without a proposal there is no figure to draw: the map keeps what it had but is hidden,
        // and the document symbol stands in its place.
        if (figure.proposal)
            map_->set(figure.proposal->figure, model_->figureImage(figure), {});
        map_->setVisible(figure.proposal.has_value());
        symbol_->setVisible(!figure.proposal);
        title_->setText(figure.title);
        page_->setText(pageText(figure.pageIndex));
        // A change here reaches DoneFigureRowContent and recolours title and page. The labels are
        // created in the enabled colours, so a row that starts enabled needs no event to look
        // right.
        open_->setEnabled(shown.enabled);
        // The same text goes to the failed column here and to the plain status below; which of
        // them is seen is settled by the choice of shownStatus.
        failure_->setText(shown.statusText);
        retry_->setAccessibleDescription(figure.commit.message);
        const bool primary = shown.status == Status::made;
        status_->setText(shown.statusText);
        status_->setColor(shown.status == Status::unread ? Theme::Colors::dangerText()
                          : primary                      ? Theme::Colors::textPrimary()
                                                         : Theme::Colors::textSecondary());
        // A failed save's Retry that goes (the save ran again) hands the keyboard to the figure's
        // row by the list's rule.
        QWidget* shownStatus = shown.status == Status::saving ? spinner_ : shown.status == Status::failed ? failed_ : status_;
        // The new status is shown before the others are hidden, so the row is at no point without
        // one.
        shownStatus->show();
        // The cast gives the braced list a single element type; with QWidget* and ThemedText*
        // mixed, the loop would not compile.
        for (QWidget* other : {spinner_, failed_, static_cast<QWidget*>(status_)})
            if (other != shownStatus)
                other->hide();
    }

private:
    // Lays out the line as the open button, which takes the spare width, followed by the three
    // status widgets. All three are created here and set() picks the one to show.
    FigureRow(OcclusionFlowViewModel* model, const OcclusionReviewFigure& figure, QWidget* line)
        : SorvelPanelModifier(line, 0, Look::surface), model_(model)
    {
        auto* content = new DoneFigureRowContent;
        auto* layout = row(content, 12);
        map_ = new OcclusionFigureMap({}, std::nullopt, {});
        map_->setFixedSize(64, 44);
        layout->addWidget(map_);
        symbol_ = new SymbolView(QStringLiteral("doc.text"), [] { return Theme::Typography::font(TextStyle::title3); },
                                 Theme::Colors::textSecondary());
        // The same size as the map, so the title starts at the same place whichever of the two is
        // shown.
        symbol_->setFixedSize(64, 44);
        layout->addWidget(symbol_);
        auto* texts = new QWidget;
        auto* textColumn = column(texts, 2);
        title_ = label({}, TextStyle::subheadline, Theme::Colors::textPrimary(), Weight::semibold);
        title_->setWrap(false);
        textColumn->addWidget(title_);
        page_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
        textColumn->addWidget(page_);
        layout->addWidget(texts, 1);
        open_ = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.setsFont = false;
            look.fullWidth = true;
            return look;
        });
        open_->setContent(content);
        // The enabled colours repeat those the two labels are created with; change them in both
        // places, or a row that is switched off and on again comes back looking different.
        content->onEnabledChange = [this](bool on) {
            title_->setColor(on ? Theme::Colors::textPrimary() : Theme::Colors::textTertiary());
            page_->setColor(on ? Theme::Colors::textSecondary() : Theme::Colors::textTertiary());
        };
        open_->setObjectName(QStringLiteral("occlusion.done.figure.%1").arg(figure.pageNumber()));
        // The id is copied because `figure` is a reference that need not outlive the constructor.
        // With the model as context object, Qt drops the connection when the model is destroyed.
        connect(open_, &SorvelButton::clicked, model, [model, id = figure.id] { model->openFigure(id); });

        auto* lineLayout = row(line, 12);
        lineLayout->setContentsMargins(8, 8, 8, 8);
        lineLayout->addWidget(open_, 1);
        // Spinner, failed column and plain status share this name, as set() shows one of them at a
        // time. A search by name has to pick the one that is visible.
        const QString statusName = QStringLiteral("occlusion.done.status.%1").arg(figure.pageNumber());
        spinner_ = new PulsingRingsIndicator;
        spinner_->setObjectName(statusName);
        lineLayout->addWidget(spinner_, 0, Qt::AlignVCenter);
        failed_ = new QWidget;
        failed_->setObjectName(statusName);
        auto* failed = column(failed_, 4);
        failure_ = label({}, TextStyle::footnote, Theme::Colors::dangerText(), Weight::semibold);
        failure_->setAlignment(Qt::AlignRight);
        failed->addWidget(failure_);
        retry_ = button(text("Retry"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.done.retry"),
                        [model, id = figure.id] { model->make(id, false); });
        failed->addWidget(retry_, 0, Qt::AlignRight);
        lineLayout->addWidget(failed_, 0, Qt::AlignVCenter);
        status_ = label({}, TextStyle::footnote, Theme::Colors::textSecondary(), Weight::semibold);
        status_->setAlignment(Qt::AlignRight);
        status_->setObjectName(statusName);
        lineLayout->addWidget(status_, 0, Qt::AlignVCenter);
    }

    // Borrowed, not deleted here; set() reads figure images through it, so it has to outlive the
    // row's updates.
    OcclusionFlowViewModel* model_;
    SorvelButton* open_ = nullptr;
    OcclusionFigureMap* map_ = nullptr;
    QWidget* symbol_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* page_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* failed_ = nullptr;
    ThemedText* failure_ = nullptr;
    SorvelButton* retry_ = nullptr;
    ThemedText* status_ = nullptr;
};

} // namespace

OcclusionDoneView::OcclusionDoneView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("occlusion.doneStage"));
    // Has to come before render(), which writes through the widget pointers that build() sets.
    build();
    // The tuple gathers the model values whose change should redraw the page; a further value that
    // render() comes to depend on belongs in it too. For images the keys are enough: a picture
    // arriving under a new key changes the tuple without any pictures being compared.
    onPartChanged(inputs_.viewModel, this,
                  [model = inputs_.viewModel] {
                      return std::tuple(model->session(), model->stopNotice(), model->mode(), model->product(),
                                        model->figureImages().keys());
                  },
                  [this] { render(); });
    // The first fill, so the page has its texts without waiting for a change in the model.
    render();
}

// Works from its arguments alone and touches no widget. The actions are not called, just checked
// for being set. One pass over the shown figures gathers rows and totals, from which title,
// subtitle and buttons follow. Two quiz makes of 3 and 4 questions give total 7, madeFigures 2 and
// two quiz ids: "7 questions in 2 quizzes", and the button "Open Quizzes".
OcclusionDoneView::Summary OcclusionDoneView::summary(const OcclusionReviewSession& session, OcclusionProduct product,
                                                     const Inputs& actions)
{
    Summary summary;
    const QList<OcclusionReviewFigure> listed = session.shownFigures();
    qint64 total = 0;
    int madeFigures = 0;
    // One entry per made figure whose receipt names a quiz, repeats kept, so that a size equal to
    // madeFigures means every make was a quiz.
    QList<QString> quizIds;
    bool anySaving = false;
    for (const OcclusionReviewFigure& figure : listed) {
        anySaving = anySaving || figure.commit.kind == Commit::saving;
        // Counted whatever the phase or commit: a figure whose new save is running or has failed
        // still adds its existing receipt to the totals, though its row shows the save.
        if (figure.made) {
            ++madeFigures;
            total += figure.made->count;
            if (figure.made->quizId)
                quizIds.append(*figure.made->quizId);
        }
        // Where a figure still under way ends up when it is not saving, has not failed and has
        // nothing made.
        Summary::Row row{figure.id, Status::notMade, text("Not made"), false};
        switch (figure.phase.kind) {
        case Phase::dropped:
            row = {figure.id, Status::dropped, text("No labels · dropped"), false};
            break;
        case Phase::unread:
            row = {figure.id, Status::unread, text("Could not be read"), false};
            break;
        // A stopped figure that already has a proposal was read but not made; without one it was
        // not read at all. Neither can be opened.
        case Phase::stopped:
            row = figure.proposal ? Summary::Row{figure.id, Status::notMade, text("Not made"), false}
                                  : Summary::Row{figure.id, Status::notRead, text("Not read"), false};
            break;
        default:
            // The commit is looked at before the receipt, so a made figure being saved again shows
            // the spinner or the failure rather than its old count.
            if (figure.commit.kind == Commit::saving)
                row = {figure.id, Status::saving, {}, false};
            else if (figure.commit.kind == Commit::failed)
                row = {figure.id, Status::failed, text("Could not save"), false};
            else if (figure.made)
                row = {figure.id, Status::made, made(*figure.made), false};
            // In review, a figure opens if it has at least one label that is not hidden; in the
            // other phases that reach this branch it opens regardless. This holds for saving and
            // failed rows too.
            row.enabled = figure.phase.kind != Phase::review || figure.hasUnhiddenLabels();
            break;
        }
        summary.rows.append(row);
    }
    // With nothing made, both sizes are 0 and so equal; total > 0 keeps that from reading as "0
    // questions in 0 quizzes". A run that mixes quizzes and cards falls to the next branch and is
    // summed up as cards.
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
    // What was made is what a click on a figure changes: its questions when every make was a quiz
    // (or nothing was made and quiz is chosen), else its cards.
    const bool questions = madeFigures > 0 ? quizIds.size() == madeFigures : product == OcclusionProduct::quiz;
    if (questions)
        summary.subtitle = anySaving ? counted("From %Ln figure. Click a figure to change its questions. Still saving the last one.",
                                               "From %Ln figures. Click a figure to change its questions. Still saving the last one.",
                                               madeFigures)
                                     : counted("From %Ln figure. Click a figure to change its questions.",
                                               "From %Ln figures. Click a figure to change its questions.", madeFigures);
    else
        summary.subtitle = anySaving ? counted("From %Ln figure. Click a figure to change its cards. Still saving the last one.",
                                               "From %Ln figures. Click a figure to change its cards. Still saving the last one.",
                                               madeFigures)
                                     : counted("From %Ln figure. Click a figure to change its cards.",
                                               "From %Ln figures. Click a figure to change its cards.", madeFigures);
    // One quiz is enough for this button, while the two flashcard buttons need a run without any.
    // A run with one quiz make and one card make therefore offers "Open quiz" and "Done".
    if (!quizIds.isEmpty() && actions.onOpenQuiz) {
        summary.buttons << (quizIds.size() == 1 ? text("Open quiz") : text("Open Quizzes"));
        // With several quizzes the id stays empty, and onOpenQuiz is called without one.
        if (quizIds.size() == 1)
            summary.quizId = quizIds.first();
    }
    if (quizIds.isEmpty() && madeFigures > 0 && actions.onStudy)
        summary.buttons << text("Study flashcards");
    if (quizIds.isEmpty() && madeFigures > 0 && actions.onOpenFlashcards)
        summary.buttons << text("Open Flashcards");
    // Added without a condition, so the list is not empty even when nothing was made.
    summary.buttons << text("Done");
    return summary;
}

// Creates the widgets once; later changes go through render(). Header, sample and figure list
// scroll together, while the closing buttons sit in a bar outside the scroll area and stay in
// view.
void OcclusionDoneView::build()
{
    auto* body = new QWidget;
    body_ = column(body, 24);
    body_->setContentsMargins(24, 10, 24, 24);
    auto* header = new QWidget;
    auto* headerColumn = column(header, 4);
    title_ = label({}, TextStyle::largeTitle, Theme::Colors::textPrimary(), Weight::bold);
    title_->setObjectName(QStringLiteral("occlusion.done.title"));
    headerColumn->addWidget(title_);
    subtitle_ = label({}, TextStyle::subheadline, Theme::Colors::textSecondary());
    subtitle_->setObjectName(QStringLiteral("occlusion.done.subtitle"));
    headerColumn->addWidget(subtitle_);
    body_->addWidget(header);

    auto* block = new QWidget;
    // Holds heading, flip button and style line in that order; renderSample() later inserts the
    // card at index 1, between heading and flip button. A widget added ahead of the heading would
    // shift that place.
    sampleLayout_ = column(block, 8);
    auto* heading = new QWidget;
    auto* headingRow = row(heading, 8);
    sampleHeading_ = label({}, TextStyle::footnote, Theme::Colors::textPrimary(), Weight::semibold);
    headingRow->addWidget(sampleHeading_, 1);
    sampleCount_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    headingRow->addWidget(sampleCount_);
    sampleLayout_->addWidget(heading);
    // Redraws the sample alone, as nothing else on the page depends on the side shown. The flag
    // goes into the card's HTML, which then differs and brings a new card.
    flip_ = button({}, SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.done.showAnswer"), [this] {
        showingAnswer_ = !showingAnswer_;
        renderSample();
    });
    sampleLayout_->addWidget(flip_, 0, Qt::AlignLeft);
    styleDetail_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    styleDetail_->setObjectName(QStringLiteral("occlusion.done.styleDetail"));
    sampleLayout_->addWidget(styleDetail_);
    sample_ = sorvelSurface(block, 16);
    // Stays hidden until renderSample() has a card to put in it.
    sample_->hide();
    body_->addWidget(sample_);

    auto* list = new QWidget;
    auto* listLayout = column(list, 8);
    listLayout->addWidget(label(text("Where they came from"), TextStyle::footnote, Theme::Colors::textSecondary(), Weight::semibold));
    // A figure's row that goes hands the keyboard to the next row, else the one before.
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(8);
    listLayout->addWidget(rows_);
    body_->addWidget(list);
    // Takes up the spare height, so a short page stays at the top instead of spreading out.
    body_->addStretch(1);

    auto* scroll = scrollArea(body);
    scroll->setObjectName(QStringLiteral("occlusion.done.scroll"));
    auto* bar = new QWidget;
    auto* barLayout = column(bar, 8);
    // Reads quizId_ at the click, not when the button is built, because render() may have changed
    // it since. The title is also left to render().
    openQuiz_ = button({}, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.done.openQuiz"), [this] {
        if (inputs_.onOpenQuiz)
            inputs_.onOpenQuiz(quizId_);
    });
    // The action may be empty here; summary() then leaves the title out and the button stays
    // hidden.
    study_ = button(text("Study flashcards"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.done.study"), inputs_.onStudy);
    openFlashcards_ = button(text("Open Flashcards"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.done.openFlashcards"),
                             inputs_.onOpenFlashcards);
    done_ = button(text("Done"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.done"), inputs_.onDone);
    // The summary lands on the first way on (below the page, so the page opens at its top).
    for (SorvelButton* closing : {openQuiz_, study_, openFlashcards_, done_}) {
        KeyboardConventions::markLanding(closing);
        // Qt keeps an explicitly hidden child hidden when its parent is shown, so the button waits
        // for render() to offer it.
        closing->hide();
        barLayout->addWidget(fillWidth(closing));
    }
    auto* layout = column(this, 0);
    layout->addWidget(scroll, 1);
    layout->addWidget(glassBar(bar));
}

// Can run any number of times: it updates widgets in place and replaces the notice or the sample
// card when their content differs.
void OcclusionDoneView::render()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const Summary shown = summary(model->session(), model->product(), inputs_);
    title_->setText(shown.title);
    subtitle_->setText(shown.subtitle);
    const auto& notice = model->stopNotice();
    // A notice with unchanged text keeps its callout. When the text goes from one message to
    // another, this block removes the old callout and clears the pointer, which lets the next
    // block create the new one. With no callout yet, deleting null does nothing.
    if (!notice || notice->message != stopMessage_) {
        delete stopNotice_;
        stopNotice_ = nullptr;
        stopMessage_.clear();
    }
    if (notice && !stopNotice_) {
        auto* callout = new SorvelCallout(notice->message, std::nullopt, std::nullopt, SorvelCalloutTone::caution);
        callout->setObjectName(QStringLiteral("occlusion.done.stopNotice"));
        // Index 1 is right below the header, above the sample. The layout gives the callout its
        // parent, so it goes with the page if it is not deleted sooner.
        body_->insertWidget(1, callout);
        stopNotice_ = callout;
        stopMessage_ = notice->message;
    }
    renderSample();

    // Each figure listed with the row the summary gives it.
    struct Listed {
        OcclusionReviewFigure figure;
        decltype(shown.rows)::value_type row;
    };
    QList<Listed> figures;
    const QList<OcclusionReviewFigure> listed = model->session().shownFigures();
    // Pairing by index works because summary() appends one row for each shown figure in the same
    // order. If rows are ever skipped or sorted there, they have to be matched by figureId here.
    for (qsizetype i = 0; i < listed.size() && i < shown.rows.size(); ++i)
        figures.append({listed[i], shown.rows[i]});
    // Shared by new and kept rows, so both are filled the same way.
    const auto update = [](FigureRow& row, const Listed& each) { row.set(each.figure, each.row); };
    rows_->setRows(
        figures, [](const Listed& each) { return each.figure.id; },
        [model, update](const Listed& each) {
            auto* row = new FigureRow(model, each.figure);
            update(*row, each);
            return row;
        },
        update);

    // Set before the button is offered, so a click finds the id that belongs to this summary.
    quizId_ = shown.quizId;
    // When neither title is offered this falls back to "Open Quizzes", which the list does not
    // contain either, so the button is hidden below. Both sides of the comparison go through
    // text(), so it also holds for translated titles.
    const QString quizTitle = shown.buttons.contains(text("Open quiz")) ? text("Open quiz") : text("Open Quizzes");
    openQuiz_->setText(quizTitle);
    const std::pair<SorvelButton*, bool> closings[] = {
        {openQuiz_, shown.buttons.contains(quizTitle)},
        {study_, shown.buttons.contains(text("Study flashcards"))},
        {openFlashcards_, shown.buttons.contains(text("Open Flashcards"))},
        {done_, true},
    };
    // Shows first and hides in a second pass: when a button holding the keyboard focus goes, the
    // newly offered ones are already visible and can receive it.
    for (const auto& [closing, offered] : closings)
        if (offered)
            closing->show();
    for (const auto& [closing, offered] : closings)
        if (!offered)
            closing->hide();
}

// Takes the first shown figure that has a make and shows the card for its first mask. The section
// is hidden when that figure has no proposal or no masks, or when no preview function is set;
// later figures are not tried instead.
void OcclusionDoneView::renderSample()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const auto& preview = model->dependencies().cardPreview;
    std::optional<OcclusionReviewFigure> first;
    for (const OcclusionReviewFigure& figure : model->session().shownFigures())
        if (figure.made) {
            // A copy, so what follows does not depend on the list the loop ran over.
            first = figure;
            break;
        }
    // Hides the section but keeps sampleCard_ and sampleHtml_, so the same card can come back
    // without being rebuilt.
    if (!first || !first->proposal || first->made->request.masks.isEmpty() || !preview) {
        sample_->hide();
        return;
    }
    const OcclusionFigure& detected = first->proposal->figure;
    const auto address = model->figureAddresses().constFind(detected.hash);
    const QList<OcclusionSavedMask>& masks = first->made->request.masks;
    // masks.first() relies on the check for an empty list above. A figure without a known address
    // is rendered with none.
    const QString html = OcclusionCardHTML::render(
        detected, address == model->figureAddresses().cend() ? std::nullopt : std::optional<QString>(*address), masks,
        masks.first().id, model->mode(), showingAnswer_);
    // The card is the bundle's own view of its page: another page is another card.
    if (html != sampleHtml_ || !sampleCard_) {
        // The new card is made before the old one is let go. If none comes back, the old card and
        // its HTML stay as they were, and a later call with different HTML tries again.
        QWidget* card = preview(model->setId(), html);
        if (!card) {
            sample_->hide();
            return;
        }
        if (sampleCard_)
            discardWidget(sampleCard_);
        // A fixed height keeps the flip button in place when question and answer differ in length.
        card->setFixedHeight(260);
        card->setObjectName(QStringLiteral("occlusion.done.sample"));
        sampleLayout_->insertWidget(1, card);
        sampleCard_ = card;
        sampleHtml_ = html;
    }
    sampleHeading_->setText(text("%1 · %2").arg(first->title, pageText(first->pageIndex)));
    // The sample is the first mask, hence the fixed 1: a make of 5 reads "1 of 5".
    sampleCount_->setText(text("1 of %1").arg(first->made->count));
    flip_->setText(showingAnswer_ ? text("Hide answer") : text("Show answer"));
    flip_->setSymbol(showingAnswer_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"));
    styleDetail_->setText(madeStyleDetail(*first));
    sample_->show();
}

// Without a make, the mode is taken to be hideAllGuessOne and the figure's current labels are
// counted.
QString OcclusionDoneView::madeStyleDetail(const OcclusionReviewFigure& figure)
{
    // The style the cards were made in; "every label is covered" is not said of cards that leave
    // labels open.
    const OcclusionMode mode = figure.made ? figure.made->request.mode : OcclusionMode::hideAllGuessOne;
    // The labels stored with the make win over the current ones, which may have been edited since.
    const QList<OcclusionLabel>& made = figure.madeLabels ? *figure.madeLabels : figure.labels;
    // Counts labels that stay visible: those outside the hidden lane whose state is not cover. Of
    // five labels, with one in the hidden lane and three of the others covered, one is open.
    const qint64 open = std::count_if(made.cbegin(), made.cend(), [](const OcclusionLabel& label) {
        return label.lane != OcclusionLabel::Lane::hidden && label.state != OcclusionLabel::State::cover;
    });
    // A quiz's are questions, not cards.
    const bool quiz = figure.made && figure.made->quizId;
    // The count of open labels matters to hideAllGuessOne alone; other modes have one fixed line,
    // for quizzes as well.
    if (mode != OcclusionMode::hideAllGuessOne)
        return occlusionModeDetail(mode);
    if (open == 0)
        return quiz ? text("Every label is covered; each question asks for one of them.") : occlusionModeDetail(mode);
    if (quiz)
        return text("Every covered label is hidden; each question asks for one of them.") + QLatin1Char(' ')
               + counted("%Ln label left uncovered stays visible in the questions.",
                         "%Ln labels left uncovered stay visible in the questions.", open);
    // With two open labels this reads "Every covered label is hidden; each card asks for one of
    // them. 2 labels left uncovered stay visible on the cards."
    return text("Every covered label is hidden; each card asks for one of them.") + QLatin1Char(' ')
           + counted("%Ln label left uncovered stays visible on the cards.", "%Ln labels left uncovered stay visible on the cards.", open);
}

} // namespace sorvel

#include "moc_OcclusionDoneView.cpp"
