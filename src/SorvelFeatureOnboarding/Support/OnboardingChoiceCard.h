#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QAbstractButton>
#include <optional>

class QBoxLayout;

namespace sorvel {

// A whole card as one button: a rounded rectangle, filled and outlined by whether it is the chosen
// one, around content that takes no clicks of its own. The chosen state is the owner's: a click
// only reports itself, and the card shows as checked (what assistive technology reads) while the
// owner says it is selected.
class OnboardingChoiceCard : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        ThemeColor fill{};
        ThemeColor selectedFill{};
        // No outline when absent.
        std::optional<ThemeColor> stroke{};
        std::optional<ThemeColor> selectedStroke{};
        qreal radius = 12;
        int padding = 16;
        int minimumHeight = 0;
    };

    explicit OnboardingChoiceCard(Look look, QWidget* parent = nullptr);

    // The content's row or column; the card owns what is added to it.
    QBoxLayout* contentLayout() const { return layout_; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    void childEvent(QChildEvent* event) override;

private:
    Look look_;
    QBoxLayout* layout_;
};

} // namespace sorvel
