#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QSpacerItem;

namespace sorvel {

// A sheet's header bar: what leads (a Cancel or Back, or an action that stays in the sheet), its
// title, what trails it, and the Done or Close that ends it, at the end or, for a sheet closed from
// its leading edge, first. Its ways out are marked as navigation, so a sheet that opens lands where
// the learner acts, never on them.
class SorvelSheetBar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString title;
        // The button that ends the sheet ("Done" or "Close") and its name.
        QString doneText;
        QString doneName;
        // What the button does; none: it dismisses the sheet the bar is in.
        std::function<void()> onDone{};
        SorvelButtonStyle doneStyle = SorvelTextButtonStyle{};
        ThemedText::FontSource titleFont{}; // none: the headline
        // The title stands in the middle of the bar, whatever each side holds (as near it as it can
        // while whole), on one line cut to fit.
        bool centresTitle = false;
        // The button that ends the sheet stands first, before what leads.
        bool doneLeads = false;
        // A second line under the title (a count, a place), its text set through `subtitle()`.
        bool subtitled = false;
        ThemedText::FontSource subtitleFont{}; // none: the caption
    };

    explicit SorvelSheetBar(Inputs inputs, QWidget* parent = nullptr);

    SorvelButton* done() const { return done_; }
    ThemedText* title() const { return title_; }
    ThemedText* subtitle() const { return subtitle_; }
    QHBoxLayout* row() const { return row_; }
    // A way out before the title (Cancel, Back): marked like Done.
    void addLeadingWayOut(QWidget* button);
    // A control before the title that stays in the sheet (Clear): the keyboard may land on it.
    void addLeadingAction(QWidget* control);
    // A control after the title that stays in the sheet (Copy, New chat).
    void addTrailingAction(QWidget* control);

protected:
    bool event(QEvent* event) override;

private:
    void balance();

    QHBoxLayout* row_;
    QWidget* heading_;
    ThemedText* title_;
    ThemedText* subtitle_ = nullptr;
    SorvelButton* done_;
    QSpacerItem* leadingPad_;
    QSpacerItem* trailingPad_;
    bool centres_;
    int leadingEnd_ = 0;
    int trailing_ = 0;
};

} // namespace sorvel
