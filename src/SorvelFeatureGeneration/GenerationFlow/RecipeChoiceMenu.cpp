/*
 * Builds a button that covers a whole row and opens a menu of exclusive, checkable entries, each
 * drawn by a small widget of its own. The caller's binding holds the choice as an index: refresh()
 * copies it into the check marks, and a triggered action writes it back. setEntries() is the one
 * way in for new entries or a new binding, from the constructor as well. The checked state travels
 * on through the action's changed signal to the entry's widget.
 */
#include "SorvelFeatureGeneration/GenerationFlow/RecipeChoiceMenu.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QActionGroup>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// One entry: a check mark while chosen, the title and its second line. Clicks go through to the
// menu, which triggers the action as for any item.
class EntryView : public QWidget {
public:
    // Made without a parent; the QWidgetAction it is handed to takes ownership and places it in
    // the menu.
    EntryView(QAction* action, const RecipeChoiceMenu::Entry& entry) : action_(action)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 14, 6);
        row->setSpacing(8);
        check_ = new SymbolView(QStringLiteral("checkmark"), [] { return T::font(T::TextStyle::body); }, C::accent());
        check_->setFixedWidth(18);
        row->addWidget(check_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* title = new ThemedText(entry.title, [] { return T::font(T::TextStyle::body); }, C::textPrimary());
        title->setWrap(false);
        texts->addWidget(title);
        if (entry.note) {
            auto* note = new ThemedText(*entry.note, [] { return T::footnote().font(); }, C::textSecondary());
            note->setWrap(false);
            texts->addWidget(note);
        }
        row->addLayout(texts, 1);
        // The signal also fires when the check state is altered from code, which is how refresh()
        // reaches the mark.
        QObject::connect(action, &QAction::changed, this, [this] { sync(); });
        sync();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The highlight is drawn here because the entry's widget covers the menu's own item. The
        // cast gives null while the widget is not directly inside a menu, and nothing is painted
        // then.
        auto* menu = qobject_cast<QMenu*>(parentWidget());
        if (menu && menu->activeAction() == action_) {
            QPainter painter(this);
            painter.fillRect(rect(), C::hoverOverlay().current());
        }
    }

private:
    void sync()
    {
        // The mark keeps its place when the entry is not chosen and just changes colour, so titles
        // stay aligned.
        check_->setVisible(true);
        check_->setColor(action_->isChecked() ? C::accent() : ThemeColor());
        update();
    }

    QAction* action_;
    SymbolView* check_;
};

} // namespace

RecipeChoiceMenu::RecipeChoiceMenu(QList<Entry> entries, Binding<int> selection, QWidget* label, QWidget* parent)
    : QToolButton(parent), group_(new QActionGroup(this)), label_(label)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Presses on the label must fall through to the button, or the menu would not open from the
    // row's text.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);

    group_->setExclusive(true);
    auto* menu = new QMenu(this);
    // The bound value may have changed while the menu was closed, so it is read again at each
    // opening.
    connect(menu, &QMenu::aboutToShow, this, &RecipeChoiceMenu::refresh);
    // All entries repaint, not just the one entered, since the one left has to drop its highlight.
    connect(menu, &QMenu::hovered, menu, [menu] {
        for (QAction* action : menu->actions())
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action); widgetAction && widgetAction->defaultWidget())
                widgetAction->defaultWidget()->update();
    });
    setMenu(menu);
    setEntries(std::move(entries), std::move(selection));
}

void RecipeChoiceMenu::setEntries(QList<Entry> entries, Binding<int> selection)
{
    // Replaced even when the texts are equal, because the new binding may map the same indexes to
    // other options.
    selection_ = std::move(selection);
    if (entries != entries_) {
        entries_ = std::move(entries);
        for (QAction* action : group_->actions()) {
            group_->removeAction(action);
            menu()->removeAction(action);
            // Deletion waits for the event loop: a write to the binding can lead back here while
            // one of these actions is still emitting triggered.
            action->deleteLater();
        }
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            auto* action = new QWidgetAction(menu());
            action->setText(entries_[i].title);
            action->setCheckable(true);
            action->setObjectName(QStringLiteral("option.%1").arg(i));
            action->setDefaultWidget(new EntryView(action, entries_[i]));
            group_->addAction(action);
            menu()->addAction(action);
            // The handler reads the selection_ member when it runs, so kept actions follow a
            // binding that was replaced later.
            connect(action, &QAction::triggered, this, [this, i] {
                // Exclusive items cannot be switched off; choosing the current one writes nothing.
                if (selection_.get() != int(i))
                    selection_.set(int(i));
                refresh();
            });
        }
    }
    refresh();
}

QList<QAction*> RecipeChoiceMenu::entryActions() const { return group_->actions(); }

void RecipeChoiceMenu::refresh()
{
    const int chosen = selection_.get();
    const QList<QAction*> actions = group_->actions();
    // An exclusive group keeps one item on; with no valid choice every item is shown off.
    group_->setExclusive(false);
    // An index of -1 matches no entry. setChecked() does not emit triggered, so showing a choice
    // never writes it back.
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setChecked(i == chosen);
    group_->setExclusive(true);
}

void RecipeChoiceMenu::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Removing the effect deletes it, as the label owns it; a new one is made the next time the
    // row is disabled.
    if (isEnabled()) {
        label_->setGraphicsEffect(nullptr);
        return;
    }
    auto* faded = new QGraphicsOpacityEffect(label_);
    faded->setOpacity(Theme::Controls::disabledOpacity);
    label_->setGraphicsEffect(faded);
}

void RecipeChoiceMenu::paintEvent(QPaintEvent*)
{
    // The label draws the whole row; the button keeps its menu and focus only.
    if (hasFocus()) {
        QPainter painter(this);
        painter.fillRect(rect(), C::hoverOverlay().current());
    }
}

void applyRecipeRowStyle(QWidget* row)
{
    row->setFont(T::font(T::TextStyle::body, T::Design::default_, T::Weight::semibold));
    row->setMinimumHeight(52);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Margins are set on an existing layout only, so call this after the row has been given one.
    if (QLayout* layout = row->layout())
        layout->setContentsMargins(16, 6, 16, 6);
}

} // namespace sorvel

#include "moc_RecipeChoiceMenu.cpp"
