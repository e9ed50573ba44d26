#pragma once

#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QGridLayout;

namespace sorvel {

class OnboardingChoiceCard;

// A single-choice chip of the onboarding steps: its value, label and optional second line (both
// shown verbatim). Values within one list are distinct.
struct ChipChoice {
    QString value;
    QString label;
    std::optional<QString> subtitle{};
};

// One chip per row, each as wide as the column. A tap stores the chip's value (again, when it is
// already chosen); nothing clears the choice. A value that matches no chip shows none chosen.
class FullWidthChipSelection : public QWidget {
    Q_OBJECT
public:
    FullWidthChipSelection(Binding<std::optional<QString>> selection, QWidget* parent = nullptr);

    // Rebuilds the chips when the options changed, then reads the selection again.
    void setOptions(const QList<ChipChoice>& options);
    void refresh();
    QList<OnboardingChoiceCard*> chips() const { return chips_; }

private:
    Binding<std::optional<QString>> selection_;
    QList<ChipChoice> options_;
    QList<OnboardingChoiceCard*> chips_;
};

// Short chips flowed into as many equal columns as fit at 140 wide with 10 between.
class ChipSelectionGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 140;
    static constexpr int spacing = 10;

    ChipSelectionGrid(Binding<std::optional<QString>> selection, QWidget* parent = nullptr);

    void setOptions(const QList<ChipChoice>& options);
    void refresh();
    QList<OnboardingChoiceCard*> chips() const { return chips_; }
    static int columnsForWidth(int width);
    int columnCount() const { return columns_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);

    Binding<std::optional<QString>> selection_;
    QList<ChipChoice> options_;
    QList<OnboardingChoiceCard*> chips_;
    QGridLayout* grid_;
    int columns_ = 1;
};

} // namespace sorvel
