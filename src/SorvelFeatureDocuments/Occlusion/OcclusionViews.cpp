/*
 * Builds the small widgets and texts the occlusion screens are made of, and switches between the
 * pages of a screen. The builders return new widgets for the caller to place in a layout. The text
 * helpers look up their translations in one shared context. `Pages` keeps both plain and keyed
 * pages in one column, hides each as it comes in, and leaves it to `showPage` to reveal one and
 * move the keyboard along.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QScrollArea>
#include <limits>

namespace sorvel::OcclusionViews {

// With the default `n` of -1, Qt leaves a "%Ln" in the text unfilled.
QString text(const char* source, int n)
{
    return QCoreApplication::translate("Occlusion", source, nullptr, n);
}

QString counted(const char* one, const char* other, qint64 count)
{
    return countedText("Occlusion", one, other, count);
}

// The kind is read from each receipt: one with a quiz id counts as questions, any other as cards.
// `product` matters only when no figure has a receipt. Receipts of 4 and 5 cards give "9 cards
// made" even if `product` is now quiz.
QString madeText(const QList<OcclusionReviewFigure>& figures, OcclusionProduct product)
{
    qint64 cards = 0;
    qint64 questions = 0;
    // Kept apart from the sums because a receipt may count 0: it still settles the kind, which a
    // sum of 0 could not show.
    bool madeCards = false;
    bool madeQuizzes = false;
    for (const OcclusionReviewFigure& figure : figures) {
        if (!figure.made)
            continue;
        if (figure.made->quizId) {
            madeQuizzes = true;
            questions += figure.made->count;
        } else {
            madeCards = true;
            cards += figure.made->count;
        }
    }
    if (madeCards && madeQuizzes)
        return text("%1 and %2 made")
            .arg(counted("%Ln card", "%Ln cards", cards), counted("%Ln question", "%Ln questions", questions));
    if (madeQuizzes || (!madeCards && product == OcclusionProduct::quiz))
        return counted("%Ln question made", "%Ln questions made", questions);
    return counted("%Ln card made", "%Ln cards made", cards);
}

QString pageText(qint64 pageIndex)
{
    // The largest index stays as it is, since adding one would overflow a signed integer.
    const qint64 page = pageIndex < std::numeric_limits<qint64>::max() ? pageIndex + 1 : pageIndex;
    return text("p. %1").arg(page);
}

ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight)
{
    // The font is passed as a function that copies the style and weight, so it does not depend on
    // this call's arguments after the return.
    return new ThemedText(
        text, [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); },
        color);
}

SorvelButton* button(const QString& title, SorvelButtonStyle style, const QString& name, std::function<void()> action)
{
    auto* made = new SorvelButton(title, std::move(style));
    if (!name.isEmpty())
        made->setObjectName(name);
    // An empty `action` leaves the button without a handler, as calling an empty std::function
    // would throw.
    if (action)
        QObject::connect(made, &SorvelButton::clicked, made, [action = std::move(action)] { action(); });
    return made;
}

SorvelButton* symbolButton(const QString& symbol, const QString& accessibleName, const QString& name,
                           std::function<void()> action)
{
    // The title is empty, so the accessible name set below is the only wording a screen reader has
    // for this button. The look ignores the button's state.
    auto* made = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.labelColor = Theme::Colors::textSecondary();
        return look;
    });
    made->setSymbol(symbol);
    made->setAccessibleName(accessibleName);
    made->setObjectName(name);
    if (action)
        QObject::connect(made, &SorvelButton::clicked, made, [action = std::move(action)] { action(); });
    return made;
}

// The vertical policy is kept. The control is returned so that the call can be nested where the
// button is added.
SorvelButton* fillWidth(SorvelButton* control)
{
    control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
    return control;
}

QScrollArea* scrollArea(QWidget* body)
{
    auto* area = new QScrollArea;
    // Lets the body follow the size of the viewport; otherwise it would keep its own size. The
    // area takes ownership of the body in `setWidget`.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(body);
    sorvelListBackground(area);
    return area;
}

QWidget* glassBar(QWidget* content, qreal radius)
{
    auto* padded = new QWidget;
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addWidget(content);
    auto* glass = sorvelGlassSurface(padded, SorvelShape::roundedRect(radius), Theme::Colors::surfaceGlass(), false,
                                     SorvelGlassFallback::color(Theme::Colors::surface()), SorvelGlassVariant::clear);
    auto* outer = new QWidget;
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(16, 0, 16, 6);
    layout->addWidget(glass);
    return outer;
}

// `owner` must not have a layout yet, because Qt does not replace one that is already installed.
// The margins are set to 0 explicitly, since the style would supply its own.
QBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout* row(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void setEnabledKeepingKeyboard(QWidget* control, bool enabled)
{
    QWidget* focus = QApplication::focusWidget();
    // Nothing needs handing on when the control is being turned on, already has the wanted state,
    // or has the keyboard neither on itself nor on a widget inside it.
    if (enabled || control->isEnabled() == enabled || !focus || !(focus == control || control->isAncestorOf(focus))) {
        control->setEnabled(enabled);
        return;
    }
    // Taken before the control is disabled, because Qt moves the focus away from a widget that is
    // turned off and the place it had would be lost.
    const KeyboardConventions::KeyboardBefore keyboard(control);
    control->setEnabled(false);
    QWidget* gone = keyboard.control();
    QWidget* next = gone ? KeyboardConventions::successorOf(gone) : nullptr;
    if (next && !next->hasFocus())
        keyboard.handTo(next);
}

Pages::Pages(QWidget* parent) : QWidget(parent)
{
    layout_ = column(this, 0);
}

void Pages::add(QWidget* page)
{
    // An explicit hide lasts when the parent is shown, so an added page does not appear beside the
    // current one.
    page->hide();
    layout_->addWidget(page);
}

// `make` runs only for a key not kept yet. The new key goes after the existing ones, whose widgets
// stay as they are.
QWidget* Pages::page(const QString& key, const std::function<QWidget*()>& make)
{
    if (!keyed_) {
        keyed_ = new SorvelKeyedBox;
        layout_->addWidget(keyed_);
    }
    if (QWidget* kept = keyed_->rowWidget(key))
        return kept;
    keyed_->setRows(
        keyed_->keys() + QList<QString>{key},
        [&](qsizetype) {
            QWidget* made = make();
            made->hide();
            return made;
        },
        [](QWidget*, qsizetype) { return true; });
    return keyed_->rowWidget(key);
}

void Pages::dropPages(const std::function<bool(const QString& key)>& keep)
{
    if (!keyed_)
        return;
    QList<QString> kept;
    // The page on show is kept whatever `keep` says, so `current_` does not lose its widget here.
    // It can go in a later call, once another page is shown.
    for (const QString& key : keyed_->keys())
        if (keyed_->rowWidget(key) == current_ || keep(key))
            kept.append(key);
    // `kept` holds only keys that already have a widget, so the factory has nothing to build and
    // returns null.
    if (kept.size() != keyed_->keys().size())
        keyed_->setRows(kept, [](qsizetype) -> QWidget* { return nullptr; }, [](QWidget*, qsizetype) { return true; });
}

// A null `page` hides the current one and leaves nothing on show. `current_` is a weak pointer, so
// a page deleted elsewhere counts as none.
void Pages::showPage(QWidget* page)
{
    QWidget* old = current_;
    if (old == page)
        return;
    const KeyboardConventions::KeyboardBefore keyboard(old);
    current_ = page;
    // The new page shows first, so that the keyboard goes straight to it.
    if (page)
        page->show();
    if (keyboard.held() && page) {
        if (QWidget* main = KeyboardConventions::landingIn(page)) {
            keyboard.handTo(main);
        } else {
            KeyboardConventions::landIn(page);
        }
    }
    // Hidden last: hiding the widget that has the focus makes Qt move it on by itself, before it
    // could be handed to the new page.
    if (old)
        old->hide();
}

} // namespace sorvel::OcclusionViews
