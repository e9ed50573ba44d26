#pragma once

#include "SorvelDesignSystem/Support/Painting.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace sorvel {

class SorvelButton;

// The one way sheets are shown: a window-modal panel over the window's content (a scrim takes
// every click outside it), bottom-anchored and centred, removed when dismissed. The panel's height
// comes from the sheet (SheetSizing), so a peek sheet can rest at half the window or fill it.
class SorvelSheetHost : public QWidget {
    Q_OBJECT
public:
    // Shows `sheet` over the window of `anchor`; the host owns the sheet from now on.
    static SorvelSheetHost* present(QWidget* anchor, QWidget* sheet, std::function<void()> onDismiss = {});

    QWidget* sheet() const { return sheet_; }
    QRect sheetGeometry() const;
    void dismiss();
    void relayout();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SorvelSheetHost(QWidget* window, QWidget* sheet, std::function<void()> onDismiss);

    QPointer<QWidget> window_;
    QWidget* sheet_;
    std::function<void()> onDismiss_;
    bool dismissing_ = false;
};

// Presents content as a sheet while the caller's flag is set; the flag is cleared when the sheet
// goes, and `onDismiss` runs then.
SorvelSheetHost* sorvelSheet(QWidget* anchor, Binding<bool> isPresented, std::function<void()> onDismiss,
                             std::function<QWidget*()> content);

// A quick-look sheet: title bar with a round close button, a scrolling body and an optional footer
// bar. A content with a vertical stretch factor fills the body (for content that scrolls itself). It rests at the peek height (half the window) and is pulled up to full height by its grabber
// or by its detent binding; at accessibility text sizes it only has the full height.
class SorvelPeekSheet : public QWidget {
    Q_OBJECT
public:
    enum class Detent { medium, large };

    SorvelPeekSheet(const QString& title, std::optional<Binding<Detent>> detent, QWidget* content,
                    QWidget* footer = nullptr, QWidget* parent = nullptr);

    // The detent in force: large at accessibility sizes (the binding is then neither read nor
    // written), else the binding's, else the sheet's own.
    Detent detent() const;
    // What the user asks for (dragging the grabber); ignored at accessibility sizes.
    void requestDetent(Detent detent);
    QList<Detent> offeredDetents() const;
    // The sheet's height inside a window of `available` height.
    int heightFor(int available) const;

    SorvelButton* closeButton() const { return close_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* footerBar() const { return footerBar_; }
    QWidget* body() const { return body_; }

signals:
    void dismissRequested();
    void detentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Binding<Detent>> binding_;
    Detent own_ = Detent::medium;
    SorvelButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* footerBar_ = nullptr;
    QWidget* body_ = nullptr;
};

} // namespace sorvel
