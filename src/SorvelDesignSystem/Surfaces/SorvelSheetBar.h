#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace sorvel {

// A sheet's header bar: what leads (a Cancel or Back, or an action that stays in the sheet), its
// title, and the Done or Close that ends it. Its ways out are marked as navigation, so a sheet that
// opens lands where the learner acts, never on them.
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
        // A title between leading and trailing buttons sits in the middle.
        bool centresTitle = false;
    };

    explicit SorvelSheetBar(Inputs inputs, QWidget* parent = nullptr);

    SorvelButton* done() const { return done_; }
    ThemedText* title() const { return title_; }
    QHBoxLayout* row() const { return row_; }
    // A way out before the title (Cancel, Back): marked like Done.
    void addLeadingWayOut(QWidget* button);
    // A control before the title that stays in the sheet (Clear): the keyboard may land on it.
    void addLeadingAction(QWidget* control);

private:
    QHBoxLayout* row_;
    ThemedText* title_;
    SorvelButton* done_;
    int leading_ = 0;
};

} // namespace sorvel
