#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QPointer>
#include <QString>
#include <functional>

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace sorvel {

class SorvelKeyedBox;
class ThemeColor;
class ThemedText;

// Small pieces the image-occlusion screens share.
namespace OcclusionViews {

// A text of the occlusion screens; `n` fills "%Ln".
QString text(const char* source, int n = -1);
// A text around a count: `one` for a single one (English), `other` ("%Ln" for the count) else.
QString counted(const char* one, const char* other, qint64 count);
// "p. 3" for the page at index 2.
QString pageText(qint64 pageIndex);
// What the figures' receipts say was made, of the kind it was made as, whatever is chosen now:
// "9 cards made", "7 questions made", "4 cards and 3 questions made"; with nothing made, the
// count of what `product` would make ("0 questions made").
QString madeText(const QList<OcclusionReviewFigure>& figures, OcclusionProduct product);

// Plain text in the default design, drawn verbatim.
ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight = Theme::Typography::Weight::regular);
// A styled button named `name` (when given) that runs `action` when clicked.
SorvelButton* button(const QString& title, SorvelButtonStyle style, const QString& name, std::function<void()> action);
// `control` takes the width it is offered: a title that grows or shrinks with a count or a choice
// moves nothing beside or under it.
SorvelButton* fillWidth(SorvelButton* control);
// The symbol alone in a 44 by 44 point plain button, in the secondary text colour ("xmark": Dismiss).
SorvelButton* symbolButton(const QString& symbol, const QString& accessibleName, const QString& name,
                           std::function<void()> action);
// A frameless vertical scroll area over `body`, on the screen background.
QScrollArea* scrollArea(QWidget* body);
// The content padded 16 on the glass bar the occlusion screens pin to their bottom edge.
QWidget* glassBar(QWidget* content, qreal radius = 26);
// A vertical box with no margins.
QBoxLayout* column(QWidget* owner, int spacing);
QBoxLayout* row(QWidget* owner, int spacing);

// Turns `control` on or off; turned off with the keyboard on it, it hands the keyboard to its
// successor by the design system's rules (the one its area names, else the main control of the
// area around it), ringed as it was, never on to whatever comes next in the window, as a control
// that hides does.
void setEnabledKeepingKeyboard(QWidget* control, bool enabled);

// The pages of a part with phases, each built once (or on first use) and kept, one shown at a
// time in a plain column: the part is as large as the page on show, as if it were that page alone.
// The keyboard on the page that goes goes to the new page's main control, as a landing gives it
// (it waits there by `landIn` while the new page holds none yet); anywhere else it stays.
// A page may be kept under a key (a figure's board): made the first time it is asked for, it
// stays until its key is dropped.
class Pages final : public QWidget {
public:
    explicit Pages(QWidget* parent = nullptr);
    // Adds `page`, hidden until shown.
    void add(QWidget* page);
    // The page kept under `key`, made by `make` and added the first time it is asked for.
    QWidget* page(const QString& key, const std::function<QWidget*()>& make);
    // The pages kept under the keys `keep` refuses go, but the one on show.
    void dropPages(const std::function<bool(const QString& key)>& keep);
    void showPage(QWidget* page);
    QWidget* current() const { return current_; }

private:
    QBoxLayout* layout_ = nullptr;
    // The pages kept by key, made on first use; the keyboard on one that goes passes on by the
    // keyed list's rule.
    SorvelKeyedBox* keyed_ = nullptr;
    QPointer<QWidget> current_;
};

} // namespace OcclusionViews
} // namespace sorvel
