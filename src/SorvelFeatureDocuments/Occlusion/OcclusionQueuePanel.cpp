/*
 * Shows the checking of a figure's labels one step at a time and turns clicks, swipes and keys
 * into calls on OcclusionFlowViewModel. render() is the centre: it reads the figure and the board,
 * contentFor() picks the step, and a page function builds that step's widgets on first use and
 * refills them later. Apart from the opener of the nearby list, the buttons leave the screen
 * alone: they change the view model, whose watched values bring render() back. The text editors
 * share text_, field_ and editorId_, which openField() ties to the editor on screen. render() also
 * settles the keyboard focus and the column's scroll position, so the order of its steps matters.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"

#include "SorvelFeatureDocuments/Occlusion/OcclusionMakeBar.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionKeyBadge.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionLoupe.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using State = OcclusionLabel::State;
using Content = OcclusionQueuePanel::Content;

// The current label's card: a horizontal drag past the swipe distance decides the label, right
// to cover and left to leave visible; the badge says which while the card is dragged.
class SwipeCard final : public QWidget {
public:
    SwipeCard(bool enabled, std::function<void(State)> decide)
        : enabled_(enabled), decide_(std::move(decide))
    {
        setObjectName(QStringLiteral("occlusion.card"));
    }

    // The badge is laid out by whoever builds the card; until one is set here, dragging works
    // without it.
    void setBadge(ThemedText* badge) { badge_ = badge; }
    void setSwipes(bool enabled) { enabled_ = enabled; }
    qreal drag() const { return drag_; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Asked only at the press: move and release go by start_, which stays empty when the press
        // was not taken.
        if (!enabled_)
            return QWidget::mousePressEvent(event);
        start_ = event->position();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!start_)
            return QWidget::mouseMoveEvent(event);
        const QPointF moved = event->position() - *start_;
        // Less than 24 pixels of travel counts as a click's tremble, but only until the drag has
        // begun. Once drag_ is set, moving back towards the start is followed all the way, so a
        // swipe can be taken back before release.
        if (QLineF(QPointF(), moved).length() < 24 && drag_ == 0)
            return;
        // Mostly vertical movement leaves drag_ at its last value. Moved by (40, 10) gives a drag
        // of 40; moved by (10, 40) from rest gives none.
        if (std::abs(moved.x()) > std::abs(moved.y()))
            drag_ = moved.x();
        showBadge();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!start_)
            return QWidget::mouseReleaseEvent(event);
        // The drag is copied and cleared before decide_ runs, because the decision can lead to a
        // new render of this same card, which must find it at rest with its badge hidden.
        const qreal drag = drag_;
        start_.reset();
        drag_ = 0;
        showBadge();
        // Strictly beyond the distance on either side: a drag of exactly swipeDistance, or a
        // shorter one, decides nothing and the card simply returns to rest.
        if (drag > OcclusionQueuePanel::swipeDistance)
            decide_(State::cover);
        else if (drag < -OcclusionQueuePanel::swipeDistance)
            decide_(State::visible);
    }

private:
    void showBadge()
    {
        if (!badge_)
            return;
        // The same 24 pixels that start a drag show the badge. At a drag of 0, as after release,
        // the text and colour set below are those of the left side, but the badge is hidden.
        badge_->setVisible(std::abs(drag_) > 24);
        badge_->setText(drag_ > 0 ? text("Cover") : text("Leave visible"));
        badge_->setColor(drag_ > 0 ? Theme::Colors::tint() : Theme::Colors::textSecondary());
    }

    bool enabled_;
    std::function<void(State)> decide_;
    ThemedText* badge_ = nullptr;
    // Where the press landed, in the card's own coordinates; it has a value only between a press
    // that was taken and its release.
    std::optional<QPointF> start_;
    // Signed horizontal travel in pixels, positive to the right; 0 means that no drag has begun.
    qreal drag_ = 0;
};

} // namespace

namespace {

// The leading widget takes all the spare width. The trailing one may be null; otherwise it keeps
// its own width and stays at the top when the leading text wraps.
QWidget* headerRow(QWidget* leading, QWidget* trailing)
{
    auto* header = new QWidget;
    auto* layout = row(header, 6);
    layout->addWidget(leading, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignTop);
    return header;
}

QWidget* buttonRow(const QList<QWidget*>& buttons)
{
    auto* holder = new QWidget;
    auto* layout = row(holder, 8);
    // Equal stretch for each button, so that their widths follow the row and not the length of
    // their words.
    for (QWidget* button : buttons)
        layout->addWidget(button, 1);
    return holder;
}

// A clean label's tick, drawn in the tint while ticked (kept).
SorvelButton* tickButton(const QString& labelId, std::function<void()> toggle)
{
    // The look is a function asked with the button itself, so the tick's colour follows its
    // checked state without a second style to swap in.
    auto* tick = new SorvelButton(QString(), [](const SorvelButton& button) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.textStyle = TextStyle::title3;
        look.labelColor = button.isChecked() ? Theme::Colors::tint() : Theme::Colors::textSecondary();
        return look;
    });
    // A checkable button flips itself on a click, before the handler runs. The lasting state is
    // the board's, which CleanRow::set() writes back at the next refresh.
    tick->setCheckable(true);
    tick->setObjectName(QStringLiteral("occlusion.ask.") + labelId);
    QObject::connect(tick, &SorvelButton::clicked, tick, [toggle = std::move(toggle)] { toggle(); });
    return tick;
}

// A clean label's row: its tick and its text, on the accent tint when it is the selected one. It
// only paints: the tick and the label inside take their own clicks.
class CleanRow final : public QWidget {
public:
    // A row belongs to one label for as long as it lives: both handlers and both object names hold
    // its id. That is why the rows are keyed by label id and set() takes only what can change.
    CleanRow(OcclusionFlowViewModel* model, const QString& labelId)
    {
        auto* line = row(this, 4);
        line->setContentsMargins(0, 0, 8, 0);
        tick_ = tickButton(labelId, [model, labelId] { model->toggleAsk(labelId); });
        line->addWidget(tick_);
        name_ = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = TextStyle::subheadline;
            look.weight = Weight::regular;
            look.labelColor = Theme::Colors::textPrimary();
            look.fullWidth = true;
            look.minimumSize = {0, 44};
            return look;
        });
        name_->setObjectName(QStringLiteral("occlusion.cleanRow.") + labelId);
        // Selecting a row only notes its id as the board's peek; the refresh that follows paints
        // the tint and fills the loupe. The model is the connection's context, so the handler goes
        // when the model does.
        QObject::connect(name_, &SorvelButton::clicked, model, [model, labelId] {
            model->changeBoard([labelId](OcclusionBoardState& state) { state.peek = labelId; });
        });
        line->addWidget(name_, 1);
    }

    // Used for a new row and for an existing one alike, so it must write each part that depends on
    // the label or on the board.
    void set(const OcclusionLabel& label, bool ticked, bool selected)
    {
        tick_->setSymbol(ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
        tick_->setChecked(ticked);
        tick_->setAccessibleName((ticked ? text("Keep %1") : text("Check %1")).arg(label.text));
        tick_->update();
        name_->setText(label.text);
        // Only the tint is painted by the row itself, so it repaints just when the selection moves
        // to it or away from it.
        if (selected != selected_) {
            selected_ = selected;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!selected_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), Theme::Colors::accentTint().current());
    }

private:
    SorvelButton* tick_ = nullptr;
    SorvelButton* name_ = nullptr;
    bool selected_ = false;
};

} // namespace

// The panel's pages and the parts of them that change, each made once.
struct OcclusionQueuePanel::Join {
    // A join button with its changing text and the id it joins. The click handler holds the same
    // shared string as `partner`, so writing a new id there redirects a button that was connected
    // once. Copies of a Join share that string too.
    SorvelButton* button = nullptr;
    ThemedText* text = nullptr;
    std::shared_ptr<QString> partner = std::make_shared<QString>();
};

struct OcclusionQueuePanel::Parts {
    // Pointers stay null until their page is first needed, and the page functions use that as the
    // test for building. Once made, a widget is kept and refilled, which keeps the focus and the
    // typed text through a render.
    Pages* pages = nullptr;
    QWidget* fixTarget = nullptr;
    OcclusionLoupe* fixTargetLoupe = nullptr;
    QLineEdit* fixTargetField = nullptr;
    QWidget* draw = nullptr;
    ThemedText* drawHint = nullptr;
    QWidget* drawDraft = nullptr;
    QLineEdit* drawField = nullptr;
    QWidget* cleanPage = nullptr;
    OcclusionCleanStep* clean = nullptr;
    QWidget* nothingLeft = nullptr;
    ThemedText* nothingLeftText = nullptr;
    QWidget* picked = nullptr;
    ThemedText* pickedTitle = nullptr;
    ThemedText* pickedState = nullptr;
    OcclusionLoupe* pickedLoupe = nullptr;
    QWidget* pickedCovered = nullptr;
    QWidget* pickedVisible = nullptr;
    // The card.
    QWidget* card = nullptr;
    SwipeCard* swipe = nullptr;
    ThemedText* left = nullptr;
    ThemedText* note = nullptr;
    ThemedText* badge = nullptr;
    OcclusionLoupe* loupe = nullptr;
    QWidget* fixField = nullptr;
    QLineEdit* fixLine = nullptr;
    QWidget* fixActions = nullptr;
    ThemedText* reading = nullptr;
    QWidget* pickedBlock = nullptr;
    Join pickedJoin;
    SorvelButton* pickedFix = nullptr;
    SorvelButton* pickedCover = nullptr;
    SorvelButton* pickedFlip = nullptr;
    Join joins[2];
    ThemedText* boardNote = nullptr;
    SorvelButton* joinOther = nullptr;
    QWidget* nearbyBox = nullptr;
    SorvelKeyedBox* nearby = nullptr;
    ThemedText* nearbyHint = nullptr;
    QWidget* actions = nullptr;
    SorvelButton* cover = nullptr;
    QWidget* legend = nullptr;
    ThemedText* swipeHint = nullptr;
    // Parts to hide once what comes in their place has shown (and the keyboard has gone there).
    QList<QWidget*> going;
    // Shows or sets aside `part`.
    void place(QWidget* part, bool shown)
    {
        // Showing happens at once, hiding only when render() empties `going`. A part put there is
        // hidden even if something shows it later in the same pass, so each part should be placed
        // once a render. isHidden() looks at the part's own flag: one inside a page that is not on
        // screen is still set aside.
        if (shown)
            part->show();
        else if (!part->isHidden())
            going.append(part);
    }
};

// Builds the step's widgets empty and leaves their contents to refresh(), which the panel calls
// again for later changes.
OcclusionCleanStep::OcclusionCleanStep(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure,
                                       OcclusionFigure raster, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("occlusion.cleanStep"));
    auto* layout = column(this, 10);
    count_ = label({}, TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold);
    count_->setObjectName(QStringLiteral("occlusion.cleanCount"));
    layout->addWidget(headerRow(count_, label(text("step 1 of 2"), TextStyle::caption, Theme::Colors::textSecondary())));
    // Made without a label and hidden, as no row is selected yet; refresh() gives it one and shows
    // it.
    loupe_ = new OcclusionLoupe(raster, viewModel->figureImage(figure), {}, {}, true);
    loupe_->hide();
    layout->addWidget(loupe_);
    layout->addWidget(label(text("Select a row to see its label up close. Untick any that look wrong to check it next."),
                            TextStyle::footnote, Theme::Colors::textSecondary()));
    // The clean labels are one Tab stop, walked with the arrows, so that Keep is a Tab away.
    rows_ = new SorvelKeyedBox;
    rows_->setObjectName(QStringLiteral("occlusion.cleanRows"));
    rows_->setSpacing(4);
    KeyboardConventions::makeRowsOneTabStop(rows_);
    layout->addWidget(rows_);
    keep_ = fillWidth(button({}, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.keepAll"), [viewModel] { viewModel->keepClean(); }));
    // The rows come before Keep in the layout but refer to it, so this call has to wait until
    // keep_ exists.
    rows_->setEmptyStop(keep_);
    keep_->setDefault(true);
    KeyboardConventions::markLanding(keep_);
    layout->addWidget(keep_);
    // Last, because it writes to the count, the loupe, the rows and Keep, all of which must have
    // been made.
    refresh(figure);
}

// Derives everything shown from the figure's clean labels and two values of the board: `asking`,
// the ids that were unticked, and `peek`, the selected row.
void OcclusionCleanStep::refresh(const OcclusionReviewFigure& figure)
{
    const OcclusionBoardState& board = viewModel_->board();
    const QList<OcclusionLabel> clean = figure.cleanLabels();
    // Counted over the clean labels and not taken as the size of `asking`, so an id there that is
    // not among this figure's clean labels cannot distort the button's numbers.
    qsizetype unticked = 0;
    std::optional<OcclusionLabel> selected;
    for (const OcclusionLabel& label : clean) {
        if (board.asking.contains(label.id))
            ++unticked;
        if (!selected && board.peek == label.id)
            selected = label;
    }
    // Without a peek, or with one that names none of these labels, the first row counts as
    // selected, so the loupe has something to show. With no clean labels nothing is selected and
    // the loupe is hidden.
    if (!selected && !clean.isEmpty())
        selected = clean.first();
    count_->setText(counted("%Ln label read cleanly", "%Ln labels read cleanly", clean.size()));
    if (selected && figure.proposal)
        loupe_->set(figure.proposal->figure, viewModel_->figureImage(figure), *selected, {});
    loupe_->setVisible(selected.has_value() && figure.proposal.has_value());

    // One function fills both new and existing rows, so the two cannot come to differ. A label is
    // ticked when its id is absent from `asking`.
    const auto update = [&](CleanRow& row, const OcclusionLabel& cleanLabel) {
        row.set(cleanLabel, !board.asking.contains(cleanLabel.id), selected && selected->id == cleanLabel.id);
    };
    // Rows are matched by label id, so a row that stays keeps its widget, and with it the focus of
    // whoever is ticking through the list.
    rows_->setRows(
        clean, [](const OcclusionLabel& cleanLabel) { return cleanLabel.id; },
        [&](const OcclusionLabel& cleanLabel) {
            auto* row = new CleanRow(viewModel_, cleanLabel.id);
            update(*row, cleanLabel);
            return row;
        },
        update);
    keep_->setText(keepTitle(clean.size(), unticked));
}

// With 5 clean labels and none unticked the title is "Keep all 5"; with 2 unticked it is "Keep 3,
// check 2". With all 5 unticked it reads "Keep 0, check 5".
QString OcclusionCleanStep::keepTitle(qsizetype cleanCount, qsizetype unticked)
{
    if (unticked == 0)
        return QCoreApplication::translate("Occlusion", "Keep all %Ln", nullptr, pluralCount(cleanCount));
    return text("Keep %1, check %2").arg(LocaleText::count(cleanCount - unticked), LocaleText::count(unticked));
}

// makeBar may be null; it is only asked for its button when nothing is left to check.
OcclusionQueuePanel::OcclusionQueuePanel(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, bool compact,
                                         OcclusionMakeBar* makeBar, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), makeBar_(makeBar), figure_(std::move(figure)), compact_(compact)
{
    setObjectName(QStringLiteral("occlusion.queue"));
    // A click into the panel gives it the keyboard for its keys; Tab passes it by for its controls,
    // as the panel itself is no place a key acts on (Down there only scrolled the column).
    setFocusPolicy(Qt::ClickFocus);
    layout_ = column(this, 0);
    parts_ = std::make_unique<Parts>();
    parts_->pages = new Pages;
    layout_->addWidget(parts_->pages);
    // Room under the card that keeps its buttons in place when the next card is shorter and the
    // column could not scroll far enough otherwise (it is empty the rest of the time).
    slack_ = new QWidget(this);
    slack_->setFixedHeight(0);
    layout_->addWidget(slack_);
    // The id comes from figure_, since the parameter `figure` was moved from in the initialiser
    // list. Anything a page shows from the view model belongs among these watched values, or a
    // change to it would not bring a render.
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figure_.id] {
                      // The picture counts only as there or not there, which catches its arrival
                      // without comparing pixels. A figure that has left the session gives false
                      // here, and render() goes on with its last copy.
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure, model->board(), model->joinPartners(),
                                        figure ? model->figureImage(*figure).has_value() : false);
                  },
                  [this] { render(); });
    render();
}

void OcclusionQueuePanel::setCompact(bool compact)
{
    // Only a real change renders, so this can be called freely, for instance on each resize.
    if (compact == compact_)
        return;
    compact_ = compact;
    render();
}

// Chooses the step from the figure and the board alone. The order of the tests is the priority,
// and each test also guarantees what render() then dereferences.
OcclusionQueuePanel::Content OcclusionQueuePanel::contentFor(const OcclusionReviewFigure& figure,
                                                             const OcclusionBoardState& board)
{
    // First, because the pages that draw the figure read figure.proposal without asking again.
    if (!figure.proposal)
        return Content::none;
    // The label must still exist: an id left over from a label that has gone falls through to the
    // next test.
    if (board.fixTarget && figure.label(*board.fixTarget))
        return Content::fixTarget;
    if (board.drawing)
        return Content::draw;
    if (!figure.cleanDone)
        return Content::clean;
    // A label waiting to be checked wins over a picked one. With a pick and a current label the
    // card is shown and offers the pick inside it; the same pick with no current label gets the
    // page of its own.
    if (figure.currentLabel())
        return Content::card;
    if (board.pick && figure.label(*board.pick))
        return Content::picked;
    return Content::nothingLeft;
}

// Names what is on screen as the step's number, a colon and the label's id. Two renders with equal
// keys show the same label in the same step. Steps without a label end in the bare colon.
QString OcclusionQueuePanel::shownKey(Content content, const OcclusionReviewFigure& figure, const OcclusionBoardState& board)
{
    std::optional<QString> label;
    switch (content) {
    case Content::fixTarget:
        label = board.fixTarget;
        break;
    case Content::card:
        if (const auto current = figure.currentLabel())
            label = current->id;
        break;
    case Content::picked:
        label = board.pick;
        break;
    default:
        break;
    }
    return QString::number(int(content)) + u':' + label.value_or(QString());
}

// Defined here because Parts is complete only in this file, and deleting it through its smart
// pointer needs the full type.
OcclusionQueuePanel::~OcclusionQueuePanel() = default;

// Brings the panel in line with the view model. It first notes focus, editor, step and button
// position, then fills the new page, moves the focus, hides the old parts and corrects the
// scrolling last.
void OcclusionQueuePanel::render()
{
    // If the session no longer has the figure, the last copy stays, so the pages always have one
    // to draw.
    if (const auto figure = viewModel_->session().figure(figure_.id))
        figure_ = *figure;
    const OcclusionBoardState& board = viewModel_->board();
    QWidget* focus = QApplication::focusWidget();
    // Taken before anything is hidden, since hiding the focused control makes Qt move the focus
    // elsewhere.
    const bool hadFocus = focus && (focus == this || isAncestorOf(focus));
    const QString shownBefore = shownKey_;
    const QString editorBefore = editorId_;
    const Content contentBefore = content_;
    // Where the card's buttons are in the scrolling column, before the next label's card comes.
    std::optional<int> anchor;
    QScrollArea* column = pageAround(this);
    // Measured against the viewport and not the page, so it is the place on screen where the
    // pointer is. Only a card with visible buttons has such a place to keep.
    if (column && content_ == Content::card && actions_ && actions_->isVisible())
        anchor = actions_->mapTo(column->viewport(), QPoint()).y();
    // Cleared so that only cardPage() can set it again; on the other steps it stays null and
    // nothing is held in place.
    actions_ = nullptr;
    content_ = contentFor(figure_, board);
    shownKey_ = shownKey(content_, figure_, board);
    const bool same = shownKey_ == shownBefore;
    // A page that opens an editor sets this again through openField(). Null afterwards means that
    // no answer is being typed, which keyPressEvent() relies on.
    field_ = nullptr;
    QWidget* page = nullptr;
    switch (content_) {
    case Content::none:
        break;
    case Content::fixTarget:
        page = fixTargetPage(*figure_.label(*board.fixTarget));
        break;
    case Content::draw:
        page = drawPage();
        break;
    case Content::clean:
        // The clean step is made with the first proposal and then refreshed, so its rows,
        // selection and focus survive each tick.
        if (!parts_->clean) {
            parts_->clean = new OcclusionCleanStep(viewModel_, figure_, figure_.proposal->figure);
            parts_->cleanPage = sorvelSurface(parts_->clean, 16);
            parts_->pages->add(parts_->cleanPage);
        } else {
            parts_->clean->refresh(figure_);
        }
        page = parts_->cleanPage;
        break;
    case Content::card:
        page = cardPage(*figure_.currentLabel(), same);
        break;
    case Content::picked:
        page = pickedPage(*figure_.label(*board.pick));
        break;
    case Content::nothingLeft:
        page = nothingLeftPage();
        break;
    }
    // Forgetting the editor lets it open afresh next time: after Cancel, pressing Fix again on the
    // same label starts from the label's text and not from the abandoned one.
    if (!field_)
        editorId_.clear();
    // An editor's field that opens takes the keyboard, before what it comes in place of goes.
    const bool fieldOpens = field_ && editorId_ != editorBefore;
    // This reaches a field on the page already on screen, as when Fix is pressed on the card. A
    // field whose page is not showing yet is not visible at this point and is passed over.
    if (fieldOpens && isVisible() && field_->isVisible())
        field_->setFocus(Qt::OtherFocusReason);
    // The list is emptied before the first hide(), so whatever the hiding sets off finds it ready
    // for new entries.
    for (QWidget* going : std::exchange(parts_->going, {}))
        going->hide();
    parts_->pages->showPage(page);
    // Taken out and added again to stay the last item of the column, with no height until
    // keepActionsInPlace() finds that it needs some.
    layout_->removeWidget(slack_);
    layout_->addWidget(slack_);
    slack_->setFixedHeight(0);
    keepActionsInPlace(anchor);
    // Only a change of step scrolls the step into view. From one label to the next within the
    // card, keepActionsInPlace() has already placed the column, and a second scroll would undo
    // that.
    if (isVisible() && content_ != contentBefore)
        bringStepIntoViewLater();
    if (!isVisible() || fieldOpens)
        return;
    // Asked again, as hiding parts and changing the page may have moved the focus since the start.
    QWidget* now = QApplication::focusWidget();
    // The control the learner is on stays, also from one label's card to the next.
    if (hadFocus && now == focus && focus->isVisible() && focus->isEnabled())
        return;
    // The panel takes the keyboard only if it had it before or if nobody has it now; a control
    // elsewhere in the window keeps it.
    if (hadFocus || !now) {
        // On the new content's next step, else (nothing left to check here) on the board's: Make.
        QWidget* make = makeBar_ ? makeBar_->makeButton() : nullptr;
        // Otherwise a control inside the panel that can still be used keeps the focus, but the
        // page itself does not count as one.
        if (content_ == Content::nothingLeft && make && make->isVisible() && make->isEnabled())
            make->setFocus(Qt::OtherFocusReason);
        else if (!(now && isAncestorOf(now) && now->isVisible() && now->isEnabled() && now != parts_->pages->current()))
            KeyboardConventions::landIn(this);
    }
}

// render() skips the scrolling while the panel is hidden, so a panel filled before it was shown
// catches up here.
void OcclusionQueuePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    bringStepIntoViewLater();
}

void OcclusionQueuePanel::bringStepIntoViewLater()
{
    // Twice queued: the landing that follows a show or a new step brings its control in at once
    // and once more queued, and this goes after both.
    QMetaObject::invokeMethod(this, [self = QPointer<OcclusionQueuePanel>(this)] {
        // The pointer turns null if the panel is deleted between the two passes, so neither of
        // them touches a panel that is gone.
        if (self)
            QMetaObject::invokeMethod(self, [self] { if (self) self->bringStepIntoView(); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// Scrolls the column around the panel so that the current page can be worked with. A page that
// fits moves as little as possible; a taller one shows the end that matters for its step.
void OcclusionQueuePanel::bringStepIntoView()
{
    QScrollArea* column = pageAround(this);
    QWidget* page = parts_->pages->current();
    // A figure that just opened shows its top until the learner acts.
    if (!column || !column->widget() || !page || !page->isVisible() || KeyboardConventions::heldAtTopAround(page))
        return;
    // Positions are taken in the column's content, the same scale as the scroll bar's value, which
    // is the content line at the top of the viewport.
    const int top = page->mapTo(column->widget(), QPoint()).y();
    const int bottom = top + page->height();
    const int length = column->viewport()->height();
    QScrollBar* bar = column->verticalScrollBar();
    int value = bar->value();
    if (bottom - top <= length) {
        // With a viewport of 600 at value 300, a page from 700 to 1000 ends 100 below the view and
        // gives 400. A page from 200 to 500 starts above it and gives 200. One already inside
        // leaves the value alone.
        value = top < value ? top : bottom > value + length ? bottom - length : value;
    } else if (content_ != Content::clean) {
        // The buttons of these pages are at their lower end, so that end is the one shown.
        value = bottom - length;
    } else {
        // The clean step is read from its count and rows downwards, so it starts at the top.
        value = top;
        // The keyboard shown on the step's Keep stays in view, the step shown from as high as
        // that leaves.
        QWidget* focus = KeyboardConventions::ringedControl();
        if (focus && page->isAncestorOf(focus)) {
            constexpr int room = 50;
            const int focusBottom = focus->mapTo(column->widget(), QPoint(0, focus->height())).y();
            // With the page from 100 to 1000, a viewport of 600 and the focused control ending at
            // 980, the lower limit is min(1030, 1000) = 1000, so the value is 400. A control
            // ending at 300 would give -250, and max() brings that back to the page's top at 100.
            value = std::max(top, std::min(focusBottom + room, bottom) - length);
        }
    }
    bar->setValue(value);
}

// Scrolls the column so that the new card's buttons are where the old ones were on screen. Without
// an anchor, outside a scrolling column or on a page without such buttons it does nothing.
void OcclusionQueuePanel::keepActionsInPlace(std::optional<int> anchor)
{
    QScrollArea* column = pageAround(this);
    if (!anchor || !column || content_ != Content::card || !actions_)
        return;
    // The next label's card differs above its buttons (a note, join buttons): the column scrolls
    // by as much, so a second click lands on the same button. The new card is laid out first.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Buttons that were at 400 and are now at 460 give 60: the column has to scroll 60 further to
    // bring them back. A negative result scrolls it back up.
    const int moved = actions_->mapTo(column->viewport(), QPoint()).y() - *anchor;
    if (moved == 0)
        return;
    QScrollBar* bar = column->verticalScrollBar();
    const int wanted = bar->value() + moved;
    // If the bar stands at 200 and ends at 240, a move of 60 wants 260, so the spacer gets the
    // missing 20. Without it the bar would stop at 240 and the buttons would sit 20 too low.
    if (wanted > bar->maximum()) {
        slack_->setFixedHeight(wanted - bar->maximum());
        // One pass a level, from the panel up to the column's page.
        for (QWidget* up = this; up && up != column; up = up->parentWidget())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The column takes the page's new height now (this is what measures it again).
        column->setWidgetResizable(column->widgetResizable());
    }
    // After the new layout, since a scroll bar cuts any value down to the range it has at that
    // moment.
    bar->setValue(wanted);
}

// Makes the card once, with every part it can ever show, in order from top to bottom. Its handlers
// hold no label: they act on whatever is current when they run, so cardPage() can reuse them for
// each label. figure_.proposal must be set.
void OcclusionQueuePanel::buildCard()
{
    Parts& p = *parts_;
    // Swipes start switched off; cardPage() allows them. No text goes with a swipe or with the
    // plain buttons, unlike Save, which hands over the typed answer.
    p.swipe = new SwipeCard(false, [model = viewModel_](State state) { model->decideCurrent(state, std::nullopt); });
    auto* layout = column(p.swipe, 10);
    p.left = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    p.left->setObjectName(QStringLiteral("occlusion.leftToCheck"));
    p.note = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    p.note->setAlignment(Qt::AlignRight);
    p.note->setObjectName(QStringLiteral("occlusion.labelNote"));
    layout->addWidget(headerRow(p.left, p.note));
    p.badge = label({}, TextStyle::subheadline, Theme::Colors::tint(), Weight::bold);
    p.badge->setObjectName(QStringLiteral("occlusion.swipeBadge"));
    p.badge->hide();
    p.swipe->setBadge(p.badge);
    layout->addWidget(p.badge);
    p.loupe = new OcclusionLoupe(figure_.proposal->figure, viewModel_->figureImage(figure_), {}, {}, false);
    layout->addWidget(p.loupe);

    // Fixing: the answer's buttons take the place of the label's.
    auto* save = button(text("Save and cover"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.saveFix"),
                        [this] { viewModel_->decideCurrent(State::cover, text_); });
    // Save is made before its field because answerField() connects the field to it, although it
    // stands below the field in the layout.
    p.fixLine = answerField(save);
    p.fixField = new SorvelFieldStyle(p.fixLine);
    layout->addWidget(p.fixField);
    auto* cancelFix = button(text("Cancel"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.cancelFix"),
                             [model = viewModel_] { model->changeBoard([](OcclusionBoardState& b) { b.fixing = false; }); });
    p.fixActions = buttonRow({cancelFix, save});
    layout->addWidget(p.fixActions);

    p.reading = label({}, TextStyle::title3, Theme::Colors::textPrimary(), Weight::bold);
    p.reading->setObjectName(QStringLiteral("occlusion.reading"));
    layout->addWidget(p.reading);

    // Stands in for the label's own buttons while another label is picked: what can be done with
    // that one, and a way back.
    p.pickedBlock = new QWidget;
    auto* pickedLayout = OcclusionViews::column(p.pickedBlock, 8);
    p.pickedJoin = joinButton(0);
    pickedLayout->addWidget(p.pickedJoin.button);
    p.pickedFix = button({}, SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.pickedFix"), [model = viewModel_] { model->fixPicked(); });
    p.pickedCover = button({}, SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.pickedCover"), [model = viewModel_] { model->coverPicked(); });
    p.pickedFlip = button({}, SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.pickedFlip"), [model = viewModel_] { model->flipPicked(); });
    for (QWidget* choice : {p.pickedFix, p.pickedCover, p.pickedFlip})
        pickedLayout->addWidget(choice);
    pickedLayout->addWidget(button(text("Cancel"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.cancelPick"), [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
    }));
    layout->addWidget(p.pickedBlock);

    // Two buttons, matching the two join keys J and K; cardPage() shows as many of them as there
    // are partners.
    for (qsizetype i = 0; i < 2; ++i) {
        p.joins[i] = joinButton(i);
        layout->addWidget(p.joins[i].button);
    }
    p.boardNote = label({}, TextStyle::footnote, Theme::Colors::warningText());
    p.boardNote->setObjectName(QStringLiteral("occlusion.note"));
    layout->addWidget(p.boardNote);
    // Join with another piece: the nearby labels, picked from here or on the figure.
    p.nearbyBox = new QWidget;
    QBoxLayout* nearbyLayout = OcclusionViews::column(p.nearbyBox, 6);
    nearbyLayout->setContentsMargins(0, 6, 0, 0);
    p.nearby = new SorvelKeyedBox;
    p.nearby->setSpacing(6);
    nearbyLayout->addWidget(p.nearby);
    p.nearbyHint = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    nearbyLayout->addWidget(p.nearbyHint);
    p.nearbyBox->hide();
    p.joinOther = new SorvelButton(text("Join with another piece"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::footnote;
        look.labelColor = Theme::Colors::textPrimary();
        look.minimumSize = {0, 44};
        look.fullWidth = true;
        look.iconSlot = 0;
        return look;
    });
    p.joinOther->setSymbol(QStringLiteral("chevron.right"));
    p.joinOther->setObjectName(QStringLiteral("occlusion.joinOther"));
    p.joinOther->setCheckable(true);
    // `toggled` also fires when cardPage() unchecks the button, so the box and the arrow follow
    // without being set there.
    connect(p.joinOther, &SorvelButton::toggled, p.nearbyBox, [box = p.nearbyBox, joinOther = p.joinOther](bool open) {
        box->setVisible(open);
        joinOther->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    });
    layout->addWidget(p.joinOther);
    layout->addWidget(p.nearbyBox);

    auto* leave = button(text("Leave visible"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.leave"),
                         [model = viewModel_] { model->decideCurrent(State::visible, std::nullopt); });
    auto* fix = button(text("Fix"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.fix"), [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.fixing = true; });
    });
    p.cover = button(text("Cover"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.cover"),
                     [model = viewModel_] { model->decideCurrent(State::cover, std::nullopt); });
    KeyboardConventions::markLanding(p.cover);
    p.actions = new QWidget;
    // Side by side normally, one below the other at the accessibility text sizes, where three
    // labels would not fit a row. This is settled when the card is built.
    QBoxLayout* actionLayout = ThemeEnvironment::shared().isAccessibilitySize() ? OcclusionViews::column(p.actions, 8)
                                                                               : OcclusionViews::row(p.actions, 8);
    for (QWidget* action : {static_cast<QWidget*>(leave), static_cast<QWidget*>(fix), static_cast<QWidget*>(p.cover)})
        actionLayout->addWidget(action, 1);
    layout->addWidget(p.actions);
    p.legend = keysLegend();
    layout->addWidget(p.legend);
    p.swipeHint = label(text("Swipe the card right to cover, left to leave visible."), TextStyle::caption,
                        Theme::Colors::textSecondary());
    p.swipeHint->setObjectName(QStringLiteral("occlusion.swipeHint"));
    layout->addWidget(p.swipeHint);
    p.card = sorvelSurface(p.swipe, 16);
    p.pages->add(p.card);
}

// Fills the card for the current label in one of three states: fixing its text, dealing with a
// picked label, or deciding. Fixing wins over a pick. sameLabel tells whether the card showed this
// label before.
QWidget* OcclusionQueuePanel::cardPage(const OcclusionLabel& current, bool sameLabel)
{
    if (!parts_->card)
        buildCard();
    Parts& p = *parts_;
    const OcclusionBoardState& board = viewModel_->board();
    const QList<OcclusionLabel> partners = viewModel_->joinPartners();
    // A pick whose label no longer exists counts as no pick, so the ordinary buttons come back.
    const std::optional<OcclusionLabel> picked = board.pick ? figure_.label(*board.pick) : std::nullopt;
    // Swiping is for deciding only: in the other two states a sideways drag would settle the label
    // while the learner is busy with something else.
    p.swipe->setSwipes(compact_ && !board.fixing && !picked);
    p.left->setText(QCoreApplication::translate("Occlusion", "%Ln left to check", nullptr, pluralCount(figure_.queueLabels().size())));
    p.note->setText(current.joinedNote());
    p.loupe->set(figure_.proposal->figure, viewModel_->figureImage(figure_), current, partners);
    const bool fixing = board.fixing;
    // The id ties the editor to this label, so a render while typing leaves the text alone, and
    // the next label's editor starts with its own.
    if (fixing)
        openField(p.fixLine, QStringLiteral("fix.") + current.id, current.text);
    p.place(p.fixField, fixing);
    p.place(p.fixActions, fixing);
    p.reading->setText(current.text);
    p.place(p.reading, !fixing);
    p.place(p.pickedBlock, !fixing && picked);
    if (!fixing && picked) {
        setJoin(p.pickedJoin, current, picked);
        const QString t = picked->text;
        p.pickedFix->setText(text("Fix “%1” instead").arg(t));
        p.pickedCover->setText(text("Cover “%1” instead").arg(t));
        // The choices follow the picked label's state. A covered one can be fixed or left visible,
        // a visible one covered or checked next; in any other state only the join and Cancel
        // remain.
        p.pickedFlip->setText(picked->state == State::cover ? text("Leave “%1” visible instead").arg(t) : text("Check “%1” next").arg(t));
        p.place(p.pickedFix, picked->state == State::cover);
        p.place(p.pickedCover, picked->state == State::visible);
        p.place(p.pickedFlip, picked->state == State::cover || picked->state == State::visible);
    }
    const bool deciding = !fixing && !picked;
    // With one partner only the first button shows. A button without a partner is not written to,
    // as it is about to be hidden anyway.
    for (qsizetype i = 0; i < 2; ++i) {
        if (deciding && i < partners.size())
            setJoin(p.joins[i], current, partners[i]);
        p.place(p.joins[i].button, deciding && i < partners.size());
    }
    p.boardNote->setText(board.note.value_or(QString()));
    p.place(p.boardNote, deciding && board.note.has_value());
    // From one label's card to the next the nearby labels start closed.
    if (!sameLabel && p.joinOther->isChecked())
        p.joinOther->setChecked(false);
    // The nearby labels are filled in even while their box is closed, so opening it shows the
    // right ones at once.
    const auto nearby = OcclusionJoinRules::nearbyLabels(figure_.labels, current, 6, double(figure_.proposal->figure.width),
                                                         double(figure_.proposal->figure.height));
    const auto update = [](SorvelButton& pick, const OcclusionLabel& other) {
        pick.setText(other.state == State::cover ? other.text + QStringLiteral(" · covered") : other.text);
    };
    p.nearby->setRows(
        nearby, [](const OcclusionLabel& other) { return other.id; },
        [&](const OcclusionLabel& other) {
            // Copied, because the click comes long after `other` has gone. Picking a label here
            // only sets the board's pick, the same value the rest of the card reads.
            const QString id = other.id;
            auto* pick = new SorvelButton(QString(), SorvelSecondaryButtonStyle{44});
            pick->setObjectName(QStringLiteral("occlusion.nearby.") + id);
            connect(pick, &SorvelButton::clicked, viewModel_, [model = viewModel_, id] {
                model->changeBoard([id](OcclusionBoardState& b) { b.pick = id; });
            });
            update(*pick, other);
            return pick;
        },
        update);
    p.nearbyHint->setText(compact_ ? text("Or tap it on the figure.") : text("Or click it on the figure."));
    p.place(p.joinOther, deciding);
    // Hiding the box leaves its opener checked. When a pick made from the open list is cancelled,
    // the same label's card therefore shows the list open again.
    if (!deciding)
        p.place(p.nearbyBox, false);
    else if (p.joinOther->isChecked())
        p.nearbyBox->show();
    // For a fragment, Cover gives up its primary look and no longer stands out from the choices
    // beside it.
    p.cover->setButtonStyle(current.fragment ? SorvelButtonStyle(SorvelSecondaryButtonStyle{}) : SorvelPrimaryButtonStyle{});
    p.place(p.actions, deciding);
    p.place(p.legend, deciding);
    // Gone after the first decision, the swipe hint keeps its room: a column scrolled to its end
    // would otherwise move the buttons from under the pointer.
    QSizePolicy keepsRoom = p.swipeHint->sizePolicy();
    // Room is kept only where the hint can appear: on a wide layout, or while fixing or picking,
    // it takes none.
    keepsRoom.setRetainSizeWhenHidden(compact_ && deciding);
    p.swipeHint->setSizePolicy(keepsRoom);
    p.place(p.swipeHint, compact_ && deciding && board.swipeHint);
    // While fixing, Cancel and Save are the row held in place, so after Save and cover the next
    // card's buttons come to the same spot. With a pick there is no such row, and the column stays
    // where it is.
    actions_ = fixing ? p.fixActions : deciding ? p.actions : nullptr;
    return p.card;
}

// The words must agree with what takeCardKey() does for 1, 2 and 3; a key changed there has to be
// changed here as well.
QWidget* OcclusionQueuePanel::keysLegend()
{
    // The card's keys named where its buttons are, in their badges (the join buttons carry theirs).
    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("occlusion.keys"));
    auto* layout = row(legend, 6);
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("1"), text("Cover")}, {QStringLiteral("2"), text("Fix")}, {QStringLiteral("3"), text("Leave visible")}};
    for (const auto& [key, word] : keys) {
        layout->addWidget(new OcclusionKeyBadge(key), 0, Qt::AlignVCenter);
        layout->addWidget(label(word, TextStyle::caption, Theme::Colors::textSecondary()), 0, Qt::AlignVCenter);
        layout->addSpacing(6);
    }
    layout->addStretch(1);
    return legend;
}

// Index 0 carries the badge J and any other index K, the order in which takeCardKey() counts the
// partners.
OcclusionQueuePanel::Join OcclusionQueuePanel::joinButton(qsizetype index)
{
    Join made;
    auto* content = new QWidget;
    auto* layout = row(content, 8);
    layout->addWidget(new OcclusionKeyBadge(index == 0 ? QStringLiteral("J") : QStringLiteral("K")), 0, Qt::AlignVCenter);
    made.text = label({}, TextStyle::subheadline, Theme::Colors::textPrimary(), Weight::bold);
    layout->addWidget(made.text, 1);
    made.button = new SorvelButton(QString(), SorvelSecondaryButtonStyle{20});
    made.button->setContent(content);
    made.button->setObjectName(QStringLiteral("occlusion.join.%1").arg(index));
    // The handler captures the shared string and reads it at the click, so it joins the partner
    // that setJoin() wrote last.
    connect(made.button, &SorvelButton::clicked, viewModel_, [model = viewModel_, partner = made.partner] { model->joinCurrent(*partner); });
    return made;
}

// Updates the id and the text together, so the button joins what it says. Without a partner both
// keep their old values, and the caller hides the button.
void OcclusionQueuePanel::setJoin(const Join& join, const OcclusionLabel& current, const std::optional<OcclusionLabel>& partner)
{
    if (!partner)
        return;
    *join.partner = partner->id;
    join.text->setText(text("Join → %1").arg(OcclusionJoinRules::joinedText(current, *partner)));
}

// The page for a label picked when no card is due. Both button rows are built once, and the
// label's state selects the one to show.
QWidget* OcclusionQueuePanel::pickedPage(const OcclusionLabel& picked)
{
    Parts& p = *parts_;
    if (!p.picked) {
        auto* editor = new QWidget;
        auto* layout = column(editor, 10);
        p.pickedTitle = label({}, TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold);
        p.pickedState = label({}, TextStyle::caption, Theme::Colors::textSecondary());
        layout->addWidget(headerRow(p.pickedTitle, p.pickedState));
        p.pickedLoupe = new OcclusionLoupe(figure_.proposal->figure, viewModel_->figureImage(figure_), picked, {}, true);
        layout->addWidget(p.pickedLoupe);
        // Leave visible here and Check it below make the same call, flipPicked(): neither passes a
        // direction.
        p.pickedCovered = buttonRow(
            {button(text("Leave visible"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.leavePicked"),
                    [model = viewModel_] { model->flipPicked(); }),
             button(text("Fix the answer"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.fixAnswer"),
                    [model = viewModel_] { model->fixPicked(); })});
        layout->addWidget(p.pickedCovered);
        p.pickedVisible = buttonRow(
            {button(text("Check it"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.checkPicked"),
                    [model = viewModel_] { model->flipPicked(); }),
             button(text("Cover"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.coverPicked"),
                    [model = viewModel_] { model->coverPicked(); })});
        layout->addWidget(p.pickedVisible);
        layout->addWidget(button(text("Cancel"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.cancelPick"), [model = viewModel_] {
            model->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
        }));
        p.picked = sorvelSurface(editor, 16);
        p.pages->add(p.picked);
    }
    // Every state other than cover is worded and handled as visible.
    const bool covered = picked.state == State::cover;
    p.pickedTitle->setText(picked.text);
    p.pickedState->setText(covered ? text("covered") : text("visible"));
    p.pickedLoupe->set(figure_.proposal->figure, viewModel_->figureImage(figure_), picked, {});
    p.place(p.pickedCovered, covered);
    p.place(p.pickedVisible, !covered);
    return p.picked;
}

// Edits the answer of a label without going through the queue. The widgets are made for the first
// target and then refilled, so a different target reuses them.
QWidget* OcclusionQueuePanel::fixTargetPage(const OcclusionLabel& target)
{
    Parts& p = *parts_;
    if (!p.fixTarget) {
        auto* editor = new QWidget;
        auto* layout = column(editor, 10);
        layout->addWidget(headerRow(label(text("Fix the answer"), TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold),
                                    label(text("stays covered"), TextStyle::caption, Theme::Colors::textSecondary())));
        p.fixTargetLoupe = new OcclusionLoupe(figure_.proposal->figure, viewModel_->figureImage(figure_), target, {}, true);
        layout->addWidget(p.fixTargetLoupe);
        auto* save = button(text("Save"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.saveFixTarget"),
                            [this] { viewModel_->saveFixTarget(text_); });
        p.fixTargetField = answerField(save);
        layout->addWidget(new SorvelFieldStyle(p.fixTargetField));
        layout->addWidget(buttonRow({button(text("Cancel"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.cancelFixTarget"),
                                            [model = viewModel_] { model->changeBoard([](OcclusionBoardState& b) { b.fixTarget.reset(); }); }),
                                     save}));
        p.fixTarget = sorvelSurface(editor, 16);
        p.pages->add(p.fixTarget);
    }
    p.fixTargetLoupe->set(figure_.proposal->figure, viewModel_->figureImage(figure_), target, {});
    // The prefix keeps this editor apart from the card's: the same label has one id here and
    // another under "fix.", so going from one to the other starts the text anew.
    openField(p.fixTargetField, QStringLiteral("target.") + target.id, target.text);
    return p.fixTarget;
}

// Has two stages on one page: the hint until something is drawn, then the question and its field.
// The board's draft decides between them.
QWidget* OcclusionQueuePanel::drawPage()
{
    Parts& p = *parts_;
    // Both Cancel buttons use this. The draft goes together with the drawing mode, or the next
    // drawing would open with the old one already made.
    const auto stop = [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) {
            b.drawing = false;
            b.draft.reset();
        });
    };
    if (!p.draw) {
        auto* editor = new QWidget;
        auto* layout = column(editor, 10);
        layout->addWidget(headerRow(label(text("Add a missed label"), TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold),
                                    button(text("Cancel"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.cancelDraw"), stop)));
        p.drawHint = label({}, TextStyle::footnote, Theme::Colors::textSecondary());
        layout->addWidget(p.drawHint);
        p.drawDraft = new QWidget;
        auto* draft = column(p.drawDraft, 10);
        draft->addWidget(label(text("What should the card ask for?"), TextStyle::footnote, Theme::Colors::textSecondary()));
        auto* save = button(text("Cover it"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.saveDrawn"),
                            [this] { viewModel_->saveDrawn(text_); });
        p.drawField = answerField(save);
        draft->addWidget(new SorvelFieldStyle(p.drawField));
        draft->addWidget(buttonRow({button(text("Cancel"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.cancelDrawn"), stop), save}));
        layout->addWidget(p.drawDraft);
        p.draw = sorvelSurface(editor, 16);
        p.pages->add(p.draw);
    }
    const bool drafted = viewModel_->board().draft.has_value();
    p.drawHint->setText(compact_ ? text("Drag on the figure above to cover the label.")
                                 : text("Drag on the figure to cover the label the reader missed."));
    p.place(p.drawDraft, drafted);
    p.place(p.drawHint, !drafted);
    // The id is the same for every draft, so a draft that changes while the answer is being typed
    // leaves the text as it is. The field starts empty, which keeps its Save button off until
    // something is typed.
    if (drafted)
        openField(p.drawField, QStringLiteral("draw"), QString());
    return p.draw;
}

// The count comes from the figure at each render, because labels can still be changed from the
// figure while this page is up.
QWidget* OcclusionQueuePanel::nothingLeftPage()
{
    Parts& p = *parts_;
    if (!p.nothingLeft) {
        auto* note = new QWidget;
        auto* layout = column(note, 6);
        auto* title = label(text("Nothing left to check"), TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold);
        title->setObjectName(QStringLiteral("occlusion.nothingLeft"));
        layout->addWidget(title);
        p.nothingLeftText = label({}, TextStyle::footnote, Theme::Colors::textSecondary());
        p.nothingLeftText->setObjectName(QStringLiteral("occlusion.nothingLeft.text"));
        layout->addWidget(p.nothingLeftText);
        p.nothingLeft = sorvelSurface(note, 16);
        p.pages->add(p.nothingLeft);
    }
    const int covered = int(figure_.coveredLabels().size());
    p.nothingLeftText->setText(compact_ ? counted("%Ln label is covered. Tap any label on the figure to fix it, cover it or leave it visible.",
                                                  "%Ln labels are covered. Tap any label on the figure to fix it, cover it or leave it visible.", covered)
                                        : counted("%Ln label is covered. Click any label on the figure to fix it, cover it or leave it visible.",
                                                  "%Ln labels are covered. Click any label on the figure to fix it, cover it or leave it visible.", covered));
    return p.nothingLeft;
}

// Makes an editor's field and ties its Save button to it: Save is on only while the text holds
// more than spaces. The field gets its text later, from openField().
QLineEdit* OcclusionQueuePanel::answerField(SorvelButton* save)
{
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("occlusion.answerField"));
    field->setPlaceholderText(text("Card answer"));
    // Several fields exist at once, but text_ belongs to the open one; a change in any other field
    // is ignored.
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString& typed) {
        if (field == field_)
            text_ = typed;
    });
    connect(field, &QLineEdit::textChanged, save, [save](const QString& typed) { save->setEnabled(!typed.trimmed().isEmpty()); });
    connect(field, &QLineEdit::returnPressed, this, [this] { submitAnswer(); });
    // Needed at the start, as an untouched field sends no signal that would switch the button off.
    save->setEnabled(false);
    return field;
}

// Called at every render that shows the editor. Only an id different from the last one loads the
// starting text; otherwise it just names the field as open again.
void OcclusionQueuePanel::openField(QLineEdit* field, const QString& id, const QString& start)
{
    // Set before setText() below, whose signal would otherwise come from a field that does not
    // count as the open one.
    field_ = field;
    if (id == editorId_)
        return;
    editorId_ = id;
    // Set directly as well: setText() sends no signal when the field already holds this very text,
    // and text_ would keep the previous editor's answer.
    text_ = start;
    field->setText(start);
    // The label's read text is chosen whole, so what the learner types replaces it, as in a
    // rename; an arrow key keeps it to mend a letter.
    field->selectAll();
    // Enabled by its text: an empty start leaves Save off.
    emit field->textChanged(field->text());
}

// Return in a field does what that editor's Save does. The tests come in the same order as in
// contentFor(), so the text goes to the editor on screen.
void OcclusionQueuePanel::submitAnswer()
{
    const OcclusionBoardState& board = viewModel_->board();
    if (board.fixTarget)
        viewModel_->saveFixTarget(text_);
    else if (board.drawing)
        viewModel_->saveDrawn(text_);
    else if (board.fixing)
        viewModel_->decideCurrent(State::cover, text_);
}

// Steps back out of the innermost thing that is open. True means that something was closed, false
// that there was nothing to cancel here and the caller may act on it.
bool OcclusionQueuePanel::cancel()
{
    const OcclusionBoardState& board = viewModel_->board();
    switch (content_) {
    case Content::fixTarget:
        viewModel_->changeBoard([](OcclusionBoardState& b) { b.fixTarget.reset(); });
        return true;
    case Content::draw:
        viewModel_->changeBoard([](OcclusionBoardState& b) {
            b.drawing = false;
            b.draft.reset();
        });
        return true;
    case Content::card:
        // One level at a time: with both an open fix and a pick, the first call ends the fix and
        // the next one drops the pick.
        if (board.fixing) {
            viewModel_->changeBoard([](OcclusionBoardState& b) { b.fixing = false; });
            return true;
        }
        // A pick that names no existing label shows nothing on the card, so it does not count as
        // something to close.
        if (board.pick && figure_.label(*board.pick)) {
            viewModel_->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
            return true;
        }
        return false;
    case Content::picked:
        viewModel_->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
        return true;
    case Content::none:
    // The clean step has no editor or pick of its own, so like the empty steps it leaves the
    // request to the caller.
    case Content::clean:
    case Content::nothingLeft:
        return false;
    }
    return false;
}

void OcclusionQueuePanel::keyPressEvent(QKeyEvent* event)
{
    // Digits and Enter from the number pad carry the keypad modifier; with it removed they work
    // like those of the main keys. With any other modifier the key goes to QWidget.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    const bool answering = field_ != nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The answer field has submitted already; the clean step and the card take it here.
        if (!answering && (content_ == Content::card || content_ == Content::clean))
            viewModel_->acceptCurrent();
        // Return is accepted even where it does nothing, so it does not travel on to the widgets
        // around the panel.
        return event->accept();
    }
    if (!takeCardKey(event))
        QWidget::keyPressEvent(event);
}

// Handles the card's letter and digit keys and tells whether it used the event. It checks the step
// and the modifiers itself, so it does not depend on keyPressEvent() having done so. While an
// answer is being fixed it takes nothing, as those keys are then text.
bool OcclusionQueuePanel::takeCardKey(QKeyEvent* event)
{
    if (content_ != Content::card || viewModel_->board().fixing || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_1:
        viewModel_->decideCurrent(State::cover, std::nullopt);
        break;
    case Qt::Key_2:
        // Only the flag is set; the render that follows opens the field and gives it the keyboard.
        viewModel_->changeBoard([](OcclusionBoardState& b) { b.fixing = true; });
        break;
    case Qt::Key_3:
        viewModel_->decideCurrent(State::visible, std::nullopt);
        break;
    case Qt::Key_J:
    case Qt::Key_K: {
        // Read again now: the partners may have changed since the card was drawn.
        const QList<OcclusionLabel> partners = viewModel_->joinPartners();
        // J is the first partner and K the second. With a single partner K joins nothing, yet the
        // key still counts as used.
        const qsizetype index = event->key() == Qt::Key_J ? 0 : 1;
        if (index < partners.size())
            viewModel_->joinCurrent(partners[index].id);
        break;
    }
    default:
        // The event is left untouched, so that the caller can pass it on.
        return false;
    }
    event->accept();
    return true;
}

} // namespace sorvel

#include "moc_OcclusionQueuePanel.cpp"
