#pragma once

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;

namespace sorvel {

class SorvelButton;
class ThemedText;

// A quick-look sheet: title bar with a round close button, a scrolling body and an optional footer
// bar. A content with a vertical stretch factor fills the body (for content that scrolls itself).
// A footer that expands across (its policy, or its layout's in a footer that may grow) takes the
// bar's whole width; another stands centred in it at its own width. It rests at the peek height (half the window) and is pulled up to full height by its grabber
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

    // For content whose subject changes while the sheet is up.
    void setTitle(const QString& title);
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
    ThemedText* title_ = nullptr;
    SorvelButton* close_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* footerBar_ = nullptr;
    QWidget* body_ = nullptr;
};

} // namespace sorvel
