#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"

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
#include "SorvelFeatureDocuments/Occlusion/OcclusionReviewView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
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

    void setBadge(ThemedText* badge) { badge_ = badge; }
    qreal drag() const { return drag_; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (!enabled_)
            return QWidget::mousePressEvent(event);
        start_ = event->position();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!start_)
            return QWidget::mouseMoveEvent(event);
        const QPointF moved = event->position() - *start_;
        if (QLineF(QPointF(), moved).length() < 24 && drag_ == 0)
            return;
        if (std::abs(moved.x()) > std::abs(moved.y()))
            drag_ = moved.x();
        showBadge();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!start_)
            return QWidget::mouseReleaseEvent(event);
        const qreal drag = drag_;
        start_.reset();
        drag_ = 0;
        showBadge();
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
        badge_->setVisible(std::abs(drag_) > 24);
        badge_->setText(drag_ > 0 ? text("Cover") : text("Leave visible"));
        badge_->setColor(drag_ > 0 ? Theme::Colors::tint() : Theme::Colors::textSecondary());
    }

    bool enabled_;
    std::function<void(State)> decide_;
    ThemedText* badge_ = nullptr;
    std::optional<QPointF> start_;
    qreal drag_ = 0;
};

// A clean-step row, on the accent tint when it is the selected one. It only paints: the tick and
// the label inside take their own clicks.
class RowSurface final : public QWidget {
public:
    explicit RowSurface(bool selected) : selected_(selected) {}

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
    bool selected_;
};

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
    for (QWidget* button : buttons)
        layout->addWidget(button, 1);
    return holder;
}

SorvelButton* tickButton(const OcclusionLabel& label, bool ticked, std::function<void()> toggle)
{
    auto* tick = new SorvelButton(QString(), [ticked](const SorvelButton&) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.textStyle = TextStyle::title3;
        look.labelColor = ticked ? Theme::Colors::tint() : Theme::Colors::textSecondary();
        return look;
    });
    tick->setSymbol(ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
    tick->setCheckable(true);
    tick->setChecked(ticked);
    tick->setAccessibleName((ticked ? text("Keep %1") : text("Check %1")).arg(label.text));
    tick->setObjectName(QStringLiteral("occlusion.ask.") + label.id);
    QObject::connect(tick, &SorvelButton::clicked, tick, [toggle = std::move(toggle)] { toggle(); });
    return tick;
}

} // namespace

OcclusionCleanStep::OcclusionCleanStep(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure,
                                       OcclusionFigure raster, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("occlusion.cleanStep"));
    const OcclusionBoardState& board = viewModel->board();
    const QList<OcclusionLabel> clean = figure.cleanLabels();
    qsizetype unticked = 0;
    std::optional<OcclusionLabel> selected;
    for (const OcclusionLabel& label : clean) {
        if (board.asking.contains(label.id))
            ++unticked;
        if (!selected && board.peek == label.id)
            selected = label;
    }
    if (!selected && !clean.isEmpty())
        selected = clean.first();

    auto* layout = column(this, 10);
    auto* count = label(counted("%Ln label read cleanly", "%Ln labels read cleanly", clean.size()), TextStyle::headline,
                        Theme::Colors::textPrimary(), Weight::semibold);
    count->setObjectName(QStringLiteral("occlusion.cleanCount"));
    layout->addWidget(headerRow(count, label(text("step 1 of 2"), TextStyle::caption, Theme::Colors::textSecondary())));
    if (selected)
        layout->addWidget(new OcclusionLoupe(raster, viewModel->figureImage(figure), *selected, {}, true));
    layout->addWidget(label(text("Select a row to see its label up close. Untick any that look wrong to check it next."),
                            TextStyle::footnote, Theme::Colors::textSecondary()));
    // The clean labels are one Tab stop, walked with the arrows, so that Keep is a Tab away.
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("occlusion.cleanRows"));
    KeyboardConventions::makeRowsOneTabStop(rows);
    auto* rowLayout = column(rows, 4);
    for (const OcclusionLabel& cleanLabel : clean) {
        const bool ticked = !board.asking.contains(cleanLabel.id);
        const bool isSelected = selected && selected->id == cleanLabel.id;
        auto* content = new RowSurface(isSelected);
        auto* line = row(content, 4);
        line->setContentsMargins(0, 0, 8, 0);
        line->addWidget(tickButton(cleanLabel, ticked, [viewModel, id = cleanLabel.id] { viewModel->toggleAsk(id); }));
        auto* name = new SorvelButton(cleanLabel.text, [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = TextStyle::subheadline;
            look.weight = Weight::regular;
            look.labelColor = Theme::Colors::textPrimary();
            look.fullWidth = true;
            look.minimumSize = {0, 44};
            return look;
        });
        name->setObjectName(QStringLiteral("occlusion.cleanRow.") + cleanLabel.id);
        connect(name, &SorvelButton::clicked, viewModel, [viewModel, id = cleanLabel.id] {
            viewModel->changeBoard([id](OcclusionBoardState& state) { state.peek = id; });
        });
        line->addWidget(name, 1);
        rowLayout->addWidget(content);
    }
    layout->addWidget(rows);
    auto* keep = button(keepTitle(clean.size(), unticked), SorvelPrimaryButtonStyle{},
                        QStringLiteral("occlusion.keepAll"), [viewModel] { viewModel->keepClean(); });
    keep->setDefault(true);
    KeyboardConventions::markLanding(keep);
    layout->addWidget(keep);
}

QString OcclusionCleanStep::keepTitle(qsizetype cleanCount, qsizetype unticked)
{
    if (unticked == 0)
        return text("Keep all %Ln", int(cleanCount));
    return text("Keep %1, check %2").arg(LocaleText::count(cleanCount - unticked), LocaleText::count(unticked));
}

OcclusionQueuePanel::OcclusionQueuePanel(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, bool compact,
                                         QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figure_(std::move(figure)), compact_(compact)
{
    setObjectName(QStringLiteral("occlusion.queue"));
    setFocusPolicy(Qt::StrongFocus);
    layout_ = column(this, 0);
    // Room under the card that keeps its buttons in place when the next card is shorter and the
    // column could not scroll far enough otherwise (it is empty the rest of the time).
    slack_ = new QWidget(this);
    slack_->setFixedHeight(0);
    layout_->addWidget(slack_);
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figure_.id] {
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure, model->board(), model->joinPartners(),
                                        figure ? model->figureImage(*figure).has_value() : false);
                  },
                  [this] { render(); });
    render();
}

void OcclusionQueuePanel::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    render();
}

OcclusionQueuePanel::Content OcclusionQueuePanel::contentFor(const OcclusionReviewFigure& figure,
                                                             const OcclusionBoardState& board)
{
    if (!figure.proposal)
        return Content::none;
    if (board.fixTarget && figure.label(*board.fixTarget))
        return Content::fixTarget;
    if (board.drawing)
        return Content::draw;
    if (!figure.cleanDone)
        return Content::clean;
    if (figure.currentLabel())
        return Content::card;
    if (board.pick && figure.label(*board.pick))
        return Content::picked;
    return Content::nothingLeft;
}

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

void OcclusionQueuePanel::render()
{
    if (const auto figure = viewModel_->session().figure(figure_.id))
        figure_ = *figure;
    const OcclusionBoardState& board = viewModel_->board();
    QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = hasFocus() || (focus && isAncestorOf(focus));
    // A redraw of the same card or editor (a mark shown, the figure's picture come) keeps the
    // learner's place in it: the control the keyboard was on (`replace` gives it back) and an open
    // "Join with another piece".
    const bool focusInShown = focus && shown_ && shown_->isAncestorOf(focus);
    auto* joinOther = shown_ ? shown_->findChild<QAbstractButton*>(QStringLiteral("occlusion.joinOther")) : nullptr;
    const bool joinOpen = joinOther && joinOther->isChecked();
    const QString shownBefore = shownKey_;
    const QString editorBefore = editorId_;
    // Where the card's buttons are in the scrolling column, before the next label's card comes.
    std::optional<int> anchor;
    QScrollArea* column = enclosingColumn();
    if (column && content_ == Content::card && actions_ && actions_->isVisible())
        anchor = actions_->mapTo(column->viewport(), QPoint()).y();
    actions_ = nullptr;
    content_ = contentFor(figure_, board);
    field_ = nullptr;
    QWidget* inner = nullptr;
    switch (content_) {
    case Content::none:
        break;
    case Content::fixTarget:
        inner = fixTargetEditor(*figure_.label(*board.fixTarget));
        break;
    case Content::draw:
        inner = drawEditor();
        break;
    case Content::clean:
        inner = new OcclusionCleanStep(viewModel_, figure_, figure_.proposal->figure);
        break;
    case Content::card:
        inner = card(*figure_.currentLabel());
        break;
    case Content::picked:
        inner = pickedEditor(*figure_.label(*board.pick));
        break;
    case Content::nothingLeft:
        inner = nothingLeft();
        break;
    }
    if (!field_)
        editorId_.clear();
    shownKey_ = shownKey(content_, figure_, board);
    const bool same = shownKey_ == shownBefore;
    if (auto* again = same && joinOpen && inner ? inner->findChild<QAbstractButton*>(QStringLiteral("occlusion.joinOther")) : nullptr)
        again->setChecked(true);
    replace(layout_, shown_, inner ? sorvelSurface(inner, 16) : nullptr);
    layout_->removeWidget(slack_);
    layout_->addWidget(slack_);
    slack_->setFixedHeight(0);
    keepActionsInPlace(anchor);
    QWidget* now = QApplication::focusWidget();
    const bool givenBack = now && shown_ && shown_->isAncestorOf(now);
    // An editor's field that opens takes the keyboard.
    const bool fieldOpens = field_ && editorId_ != editorBefore;
    if (same && focusInShown && givenBack && !fieldOpens)
        return;
    if (field_) {
        field_->setFocus(Qt::OtherFocusReason);
    } else if (givenBack) {
        // The learner's control again in the next label's card (Leave visible after Leave visible).
    } else if (hadFocus || !now) {
        // On the new content's next step, else (nothing left to check here) on the board's: Make.
        QWidget* review = this;
        while (review->parentWidget() && !qobject_cast<OcclusionReviewView*>(review))
            review = review->parentWidget();
        auto* make = review->findChild<QWidget*>(QStringLiteral("occlusion.make"));
        if (content_ == Content::nothingLeft && make && make->isVisible() && make->isEnabled())
            make->setFocus(Qt::OtherFocusReason);
        else
            KeyboardConventions::landIn(this);
    }
}

QScrollArea* OcclusionQueuePanel::enclosingColumn() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up))
            return area;
    return nullptr;
}

void OcclusionQueuePanel::keepActionsInPlace(std::optional<int> anchor)
{
    QScrollArea* column = enclosingColumn();
    if (!anchor || !column || content_ != Content::card || !actions_)
        return;
    // The next label's card differs above its buttons (a note, join buttons): the column scrolls
    // by as much, so a second click lands on the same button. The new card is laid out first.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int moved = actions_->mapTo(column->viewport(), QPoint()).y() - *anchor;
    if (moved == 0)
        return;
    QScrollBar* bar = column->verticalScrollBar();
    const int wanted = bar->value() + moved;
    if (wanted > bar->maximum()) {
        slack_->setFixedHeight(wanted - bar->maximum());
        // One pass a level, from the panel up to the column's page.
        for (QWidget* up = this; up && up != column; up = up->parentWidget())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The column takes the page's new height now (this is what measures it again).
        column->setWidgetResizable(column->widgetResizable());
    }
    bar->setValue(wanted);
}

QWidget* OcclusionQueuePanel::card(const OcclusionLabel& current)
{
    const OcclusionBoardState& board = viewModel_->board();
    const QList<OcclusionLabel> partners = viewModel_->joinPartners();
    const std::optional<OcclusionLabel> picked = board.pick ? figure_.label(*board.pick) : std::nullopt;
    auto* card = new SwipeCard(compact_ && !board.fixing && !picked, [model = viewModel_](State state) {
        model->decideCurrent(state, std::nullopt);
    });
    auto* layout = column(card, 10);
    auto* left = label(text("%Ln left to check", int(figure_.queueLabels().size())), TextStyle::caption,
                       Theme::Colors::textSecondary());
    left->setObjectName(QStringLiteral("occlusion.leftToCheck"));
    auto* note = label(current.joinedNote(), TextStyle::caption, Theme::Colors::textSecondary());
    note->setAlignment(Qt::AlignRight);
    note->setObjectName(QStringLiteral("occlusion.labelNote"));
    layout->addWidget(headerRow(left, note));
    auto* badge = label({}, TextStyle::subheadline, Theme::Colors::tint(), Weight::bold);
    badge->setObjectName(QStringLiteral("occlusion.swipeBadge"));
    badge->hide();
    card->setBadge(badge);
    layout->addWidget(badge);
    layout->addWidget(new OcclusionLoupe(figure_.proposal->figure, viewModel_->figureImage(figure_), current, partners, false));
    if (board.fixing) {
        layout->addWidget(answerField(QStringLiteral("fix.") + current.id, current.text));
        auto* cancelFix = button(text("Cancel"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.cancelFix"),
                                 [model = viewModel_] { model->changeBoard([](OcclusionBoardState& b) { b.fixing = false; }); });
        auto* save = button(text("Save and cover"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.saveFix"),
                            [this] { viewModel_->decideCurrent(State::cover, text_); });
        save->setEnabled(!text_.trimmed().isEmpty());
        connect(field_, &QLineEdit::textChanged, save, [save](const QString& typed) { save->setEnabled(!typed.trimmed().isEmpty()); });
        // The answer's buttons take the place of the label's, and the next label's buttons theirs.
        QWidget* fixActions = buttonRow({cancelFix, save});
        layout->addWidget(fixActions);
        actions_ = fixActions;
        return card;
    }
    auto* reading = label(current.text, TextStyle::title3, Theme::Colors::textPrimary(), Weight::bold);
    reading->setObjectName(QStringLiteral("occlusion.reading"));
    layout->addWidget(reading);
    if (picked) {
        layout->addWidget(pickedBlock(current, *picked));
        return card;
    }
    for (qsizetype i = 0; i < partners.size(); ++i)
        layout->addWidget(joinButton(current, partners[i], i));
    if (board.note) {
        auto* hint = label(*board.note, TextStyle::footnote, Theme::Colors::warningText());
        hint->setObjectName(QStringLiteral("occlusion.note"));
        layout->addWidget(hint);
    }
    // Join with another piece: the nearby labels, picked from here or on the figure.
    auto* nearbyBox = new QWidget;
    auto* nearbyLayout = column(nearbyBox, 6);
    nearbyLayout->setContentsMargins(0, 6, 0, 0);
    const auto nearby = OcclusionJoinRules::nearbyLabels(figure_.labels, current, 6, double(figure_.proposal->figure.width),
                                                         double(figure_.proposal->figure.height));
    for (const OcclusionLabel& other : nearby) {
        const QString title = other.state == State::cover ? other.text + QStringLiteral(" · covered") : other.text;
        auto* pick = new SorvelButton(title, SorvelSecondaryButtonStyle{44});
        pick->setObjectName(QStringLiteral("occlusion.nearby.") + other.id);
        connect(pick, &SorvelButton::clicked, viewModel_, [model = viewModel_, id = other.id] {
            model->changeBoard([id](OcclusionBoardState& b) { b.pick = id; });
        });
        nearbyLayout->addWidget(pick);
    }
    nearbyLayout->addWidget(label(compact_ ? text("Or tap it on the figure.") : text("Or click it on the figure."),
                                  TextStyle::caption, Theme::Colors::textSecondary()));
    nearbyBox->hide();
    auto* joinOther = new SorvelButton(text("Join with another piece"), [](const SorvelButton& b) {
        ButtonLook look;
        look.textStyle = TextStyle::footnote;
        look.labelColor = Theme::Colors::textPrimary();
        look.minimumSize = {0, 44};
        look.fullWidth = true;
        look.iconSlot = 0;
        Q_UNUSED(b);
        return look;
    });
    joinOther->setSymbol(QStringLiteral("chevron.right"));
    joinOther->setObjectName(QStringLiteral("occlusion.joinOther"));
    joinOther->setCheckable(true);
    connect(joinOther, &SorvelButton::toggled, nearbyBox, [nearbyBox, joinOther](bool open) {
        nearbyBox->setVisible(open);
        joinOther->setSymbol(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
    });
    layout->addWidget(joinOther);
    layout->addWidget(nearbyBox);

    auto* leave = button(text("Leave visible"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.leave"),
                         [model = viewModel_] { model->decideCurrent(State::visible, std::nullopt); });
    auto* fix = button(text("Fix"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.fix"), [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.fixing = true; });
    });
    auto* cover = button(text("Cover"), current.fragment ? SorvelButtonStyle(SorvelSecondaryButtonStyle{}) : SorvelPrimaryButtonStyle{},
                         QStringLiteral("occlusion.cover"),
                         [model = viewModel_] { model->decideCurrent(State::cover, std::nullopt); });
    KeyboardConventions::markLanding(cover);
    auto* actions = new QWidget;
    QBoxLayout* actionLayout = ThemeEnvironment::shared().isAccessibilitySize() ? column(actions, 8) : row(actions, 8);
    for (QWidget* action : {static_cast<QWidget*>(leave), static_cast<QWidget*>(fix), static_cast<QWidget*>(cover)})
        actionLayout->addWidget(action, 1);
    layout->addWidget(actions);
    actions_ = actions;
    layout->addWidget(keysLegend());
    if (compact_) {
        auto* hint = label(text("Swipe the card right to cover, left to leave visible."), TextStyle::caption,
                           Theme::Colors::textSecondary());
        hint->setObjectName(QStringLiteral("occlusion.swipeHint"));
        // Gone after the first decision, the line keeps its room: a column scrolled to its end
        // would otherwise move the buttons from under the pointer.
        QSizePolicy keepsRoom = hint->sizePolicy();
        keepsRoom.setRetainSizeWhenHidden(true);
        hint->setSizePolicy(keepsRoom);
        if (!board.swipeHint)
            hint->hide();
        layout->addWidget(hint);
    }
    return card;
}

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

QWidget* OcclusionQueuePanel::joinButton(const OcclusionLabel& current, const OcclusionLabel& partner, qsizetype index)
{
    auto* content = new QWidget;
    auto* layout = row(content, 8);
    layout->addWidget(new OcclusionKeyBadge(index == 0 ? QStringLiteral("J") : QStringLiteral("K")), 0, Qt::AlignVCenter);
    auto* joined = label(text("Join → %1").arg(OcclusionJoinRules::joinedText(current, partner)), TextStyle::subheadline,
                         Theme::Colors::textPrimary(), Weight::bold);
    layout->addWidget(joined, 1);
    auto* join = new SorvelButton(QString(), SorvelSecondaryButtonStyle{20});
    join->setContent(content);
    join->setObjectName(QStringLiteral("occlusion.join.%1").arg(index));
    connect(join, &SorvelButton::clicked, viewModel_, [model = viewModel_, id = partner.id] { model->joinCurrent(id); });
    return join;
}

QWidget* OcclusionQueuePanel::pickedBlock(const OcclusionLabel& current, const OcclusionLabel& picked)
{
    auto* block = new QWidget;
    auto* layout = column(block, 8);
    layout->addWidget(joinButton(current, picked, 0));
    const QString t = picked.text;
    if (picked.state == State::cover) {
        layout->addWidget(button(text("Fix “%1” instead").arg(t), SorvelSecondaryButtonStyle{},
                                 QStringLiteral("occlusion.pickedFix"), [model = viewModel_] { model->fixPicked(); }));
        layout->addWidget(button(text("Leave “%1” visible instead").arg(t), SorvelSecondaryButtonStyle{},
                                 QStringLiteral("occlusion.pickedFlip"), [model = viewModel_] { model->flipPicked(); }));
    } else if (picked.state == State::visible) {
        layout->addWidget(button(text("Cover “%1” instead").arg(t), SorvelSecondaryButtonStyle{},
                                 QStringLiteral("occlusion.pickedCover"), [model = viewModel_] { model->coverPicked(); }));
        layout->addWidget(button(text("Check “%1” next").arg(t), SorvelSecondaryButtonStyle{},
                                 QStringLiteral("occlusion.pickedFlip"), [model = viewModel_] { model->flipPicked(); }));
    }
    layout->addWidget(button(text("Cancel"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.cancelPick"), [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
    }));
    return block;
}

QWidget* OcclusionQueuePanel::pickedEditor(const OcclusionLabel& picked)
{
    auto* editor = new QWidget;
    auto* layout = column(editor, 10);
    const bool covered = picked.state == State::cover;
    layout->addWidget(headerRow(label(picked.text, TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold),
                                label(covered ? text("covered") : text("visible"), TextStyle::caption,
                                      Theme::Colors::textSecondary())));
    layout->addWidget(new OcclusionLoupe(figure_.proposal->figure, viewModel_->figureImage(figure_), picked, {}, true));
    if (covered)
        layout->addWidget(buttonRow(
            {button(text("Leave visible"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.leavePicked"),
                    [model = viewModel_] { model->flipPicked(); }),
             button(text("Fix the answer"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.fixAnswer"),
                    [model = viewModel_] { model->fixPicked(); })}));
    else
        layout->addWidget(buttonRow(
            {button(text("Check it"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.checkPicked"),
                    [model = viewModel_] { model->flipPicked(); }),
             button(text("Cover"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.coverPicked"),
                    [model = viewModel_] { model->coverPicked(); })}));
    layout->addWidget(button(text("Cancel"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.cancelPick"), [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
    }));
    return editor;
}

QWidget* OcclusionQueuePanel::fixTargetEditor(const OcclusionLabel& target)
{
    auto* editor = new QWidget;
    auto* layout = column(editor, 10);
    layout->addWidget(headerRow(label(text("Fix the answer"), TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold),
                                label(text("stays covered"), TextStyle::caption, Theme::Colors::textSecondary())));
    layout->addWidget(new OcclusionLoupe(figure_.proposal->figure, viewModel_->figureImage(figure_), target, {}, true));
    layout->addWidget(answerField(QStringLiteral("target.") + target.id, target.text));
    auto* save = button(text("Save"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.saveFixTarget"),
                        [this] { viewModel_->saveFixTarget(text_); });
    save->setEnabled(!text_.trimmed().isEmpty());
    connect(field_, &QLineEdit::textChanged, save, [save](const QString& typed) { save->setEnabled(!typed.trimmed().isEmpty()); });
    layout->addWidget(buttonRow({button(text("Cancel"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.cancelFixTarget"),
                                        [model = viewModel_] { model->changeBoard([](OcclusionBoardState& b) { b.fixTarget.reset(); }); }),
                                 save}));
    return editor;
}

QWidget* OcclusionQueuePanel::drawEditor()
{
    const OcclusionBoardState& board = viewModel_->board();
    const auto stop = [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) {
            b.drawing = false;
            b.draft.reset();
        });
    };
    auto* editor = new QWidget;
    auto* layout = column(editor, 10);
    layout->addWidget(headerRow(label(text("Add a missed label"), TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold),
                                button(text("Cancel"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.cancelDraw"), stop)));
    if (!board.draft) {
        layout->addWidget(label(compact_ ? text("Drag on the figure above to cover the label.")
                                         : text("Drag on the figure to cover the label the reader missed."),
                                TextStyle::footnote, Theme::Colors::textSecondary()));
        return editor;
    }
    layout->addWidget(label(text("What should the card ask for?"), TextStyle::footnote, Theme::Colors::textSecondary()));
    layout->addWidget(answerField(QStringLiteral("draw"), QString()));
    auto* save = button(text("Cover it"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.saveDrawn"),
                        [this] { viewModel_->saveDrawn(text_); });
    save->setEnabled(!text_.trimmed().isEmpty());
    connect(field_, &QLineEdit::textChanged, save, [save](const QString& typed) { save->setEnabled(!typed.trimmed().isEmpty()); });
    layout->addWidget(buttonRow({button(text("Cancel"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.cancelDrawn"), stop), save}));
    return editor;
}

QWidget* OcclusionQueuePanel::nothingLeft()
{
    auto* note = new QWidget;
    auto* layout = column(note, 6);
    auto* title = label(text("Nothing left to check"), TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold);
    title->setObjectName(QStringLiteral("occlusion.nothingLeft"));
    layout->addWidget(title);
    const int covered = int(figure_.coveredLabels().size());
    layout->addWidget(label(compact_ ? counted("%Ln label is covered. Tap any label on the figure to fix it, cover it or leave it visible.",
                                               "%Ln labels are covered. Tap any label on the figure to fix it, cover it or leave it visible.", covered)
                                     : counted("%Ln label is covered. Click any label on the figure to fix it, cover it or leave it visible.",
                                               "%Ln labels are covered. Click any label on the figure to fix it, cover it or leave it visible.", covered),
                            TextStyle::footnote, Theme::Colors::textSecondary()));
    return note;
}

QWidget* OcclusionQueuePanel::answerField(const QString& id, const QString& start)
{
    if (id != editorId_) {
        editorId_ = id;
        text_ = start;
    }
    auto* field = new QLineEdit(text_);
    field->setObjectName(QStringLiteral("occlusion.answerField"));
    field->setPlaceholderText(text("Card answer"));
    connect(field, &QLineEdit::textChanged, this, [this](const QString& typed) { text_ = typed; });
    connect(field, &QLineEdit::returnPressed, this, [this] { submitAnswer(); });
    field_ = field;
    return new SorvelFieldStyle(field);
}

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
        if (board.fixing) {
            viewModel_->changeBoard([](OcclusionBoardState& b) { b.fixing = false; });
            return true;
        }
        if (board.pick && figure_.label(*board.pick)) {
            viewModel_->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
            return true;
        }
        return false;
    case Content::picked:
        viewModel_->changeBoard([](OcclusionBoardState& b) { b.pick.reset(); });
        return true;
    case Content::none:
    case Content::clean:
    case Content::nothingLeft:
        return false;
    }
    return false;
}

void OcclusionQueuePanel::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        if (cancel())
            return event->accept();
        return QWidget::keyPressEvent(event);
    }
    if (modifiers != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    const bool answering = field_ != nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The answer field has submitted already; the clean step and the card take it here.
        if (!answering && (content_ == Content::card || content_ == Content::clean))
            viewModel_->acceptCurrent();
        return event->accept();
    }
    if (!takeCardKey(event))
        QWidget::keyPressEvent(event);
}

bool OcclusionQueuePanel::takeCardKey(QKeyEvent* event)
{
    if (content_ != Content::card || viewModel_->board().fixing || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_1:
        viewModel_->decideCurrent(State::cover, std::nullopt);
        break;
    case Qt::Key_2:
        viewModel_->changeBoard([](OcclusionBoardState& b) { b.fixing = true; });
        break;
    case Qt::Key_3:
        viewModel_->decideCurrent(State::visible, std::nullopt);
        break;
    case Qt::Key_J:
    case Qt::Key_K: {
        // Read again now: the partners may have changed since the card was drawn.
        const QList<OcclusionLabel> partners = viewModel_->joinPartners();
        const qsizetype index = event->key() == Qt::Key_J ? 0 : 1;
        if (index < partners.size())
            viewModel_->joinCurrent(partners[index].id);
        break;
    }
    default:
        return false;
    }
    event->accept();
    return true;
}

} // namespace sorvel

#include "moc_OcclusionQueuePanel.cpp"
