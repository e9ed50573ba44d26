/*
 * Lays out choices of which one is selected, each as a checkable button with a title, a detail and
 * a mark. The selection lives in the binding and not in the rows: a click writes the row's index
 * there, then refresh() reads it back and updates every row and mark. rows_ and marks_ are filled
 * in the same loop, so an index means the same choice in both.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsChoiceList.h"

#include "SorvelFeaturePlan/Settings/PlanPlainRow.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

namespace sorvel {

namespace {

using namespace Theme::Typography;

// The mark at a row's end: a filled check when chosen, an empty ring otherwise.
class ChoiceMark : public QWidget {
public:
    explicit ChoiceMark(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(22, 22);
        // Lets a click on the mark reach the button around it, so the whole row selects.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setChosen(bool chosen)
    {
        chosen_ = chosen;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves a circle 18 across. Half of the ring's 1.5 pen falls outside that
        // circle, and without the margin the widget's edge would cut it.
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (!chosen_) {
            // Colours are looked up at each paint, so a repaint after a theme change uses the new
            // ones.
            painter.setPen(QPen(Theme::Colors::textSecondary().current(), 1.5));
            painter.drawEllipse(circle);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::Colors::tint().current());
        painter.drawEllipse(circle);
        QPen check(Theme::Colors::onTint().current(), 2);
        check.setCapStyle(Qt::RoundCap);
        painter.setPen(check);
        // The centre is (11, 11), so the check runs from (7, 11) down to (10, 14) and up to (15,
        // 8).
        const QPointF c = circle.center();
        painter.drawPolyline(QPolygonF{c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)});
    }

private:
    bool chosen_ = false;
};

} // namespace

PlanSettingsChoiceList::PlanSettingsChoiceList(QList<Choice> choices, Binding<int> selection, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int index = 0; index < choices.size(); ++index) {
        // A divider goes above every row but the first, so three choices get two.
        if (index > 0) {
            auto* divider = new QFrame(this);
            divider->setFixedHeight(1);
            fillWithThemeColor(divider, Theme::Colors::border());
            column->addWidget(divider);
        }
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new ThemedText(choices[index].title, [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::semibold); },
                                     Theme::Colors::textPrimary());
        auto* detail = new ThemedText(choices[index].detail, [] { return Theme::Typography::font(TextStyle::footnote); },
                                      Theme::Colors::textSecondary());
        texts->addWidget(title);
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        auto* mark = new ChoiceMark(content);
        line->addWidget(mark, 0, Qt::AlignTop);
        // The closure hides the ChoiceMark type, which is local to this file.
        marks_ << [mark](bool chosen) { mark->setChosen(chosen); };

        auto* row = new SorvelButton(choices[index].title, planPlainRowLook(QMarginsF(0, 10, 0, 10)), this);
        row->setObjectName(QStringLiteral("planSettings.choice.%1").arg(index));
        row->setAccessibleName(choices[index].title);
        row->setAccessibleDescription(choices[index].detail);
        // A checkable button flips its own state before it emits clicked, so a click on the chosen
        // row unchecks it for a moment. The refresh() at the end of select() checks it again.
        row->setCheckable(true);
        row->setContent(content);
        connect(row, &QAbstractButton::clicked, this, [this, index] { select(index); });
        rows_ << row;
        column->addWidget(row);
    }
    refresh();
}

void PlanSettingsChoiceList::select(int index)
{
    // Keeps the selection of a disabled list unchanged even when this is called other than by a
    // click.
    if (!isEnabled())
        return;
    selection_.set(index);
    refresh();
}

void PlanSettingsChoiceList::refresh()
{
    // Reading the binding back, rather than using the clicked index, shows what it really holds if
    // it did not take the value as written. A value that matches no row, such as -1, leaves every
    // row unchecked.
    const int chosen = selection_.get();
    for (int index = 0; index < rows_.size(); ++index) {
        rows_[index]->setChecked(index == chosen);
        marks_[index](index == chosen);
    }
}

void PlanSettingsChoiceList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Only while disabled: an effect draws the list through a cached picture, which inside a
        // scrolled page lags behind its layout.
        if (isEnabled()) {
            // The widget owns its effect, so passing null also deletes the one set while the list
            // was disabled.
            setGraphicsEffect(nullptr);
        } else {
            auto* effect = new QGraphicsOpacityEffect(this);
            effect->setOpacity(0.5);
            setGraphicsEffect(effect);
        }
    }
    QWidget::changeEvent(event);
}

} // namespace sorvel

#include "moc_PlanSettingsChoiceList.cpp"
