#pragma once

#include "SorvelDesignSystem/Support/Painting.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace sorvel {

class FitLayout;

// The single-choice picker: one segment per option on a plate, the chosen one on a small raised
// plate of its own. The choice lives in the caller's binding; clicking a segment writes it (also
// when it is already chosen), as do the arrows from the chosen one. The chosen segment is the
// control's one Tab stop.
class SorvelSegmentedControl : public QWidget {
    Q_OBJECT
public:
    enum class Appearance { bordered, glass, inset };

    // Options by index; the binding reads -1 when the value matches no option.
    SorvelSegmentedControl(const QStringList& titles, Binding<int> selection, Appearance appearance, QWidget* parent = nullptr);

    template <class Option>
    static SorvelSegmentedControl* make(QList<Option> options, std::function<QString(const Option&)> title,
                                        Binding<Option> selection, Appearance appearance, QWidget* parent = nullptr)
    {
        QStringList titles;
        for (const Option& option : options)
            titles << title(option);
        Binding<int> byIndex{[options, get = selection.get] { return int(options.indexOf(get())); },
                             [options, set = selection.set](const int& index) { set(options.at(index)); }};
        return new SorvelSegmentedControl(titles, std::move(byIndex), appearance, parent);
    }
    // `glass` true gives the glass look, false the bordered one.
    template <class Option>
    static SorvelSegmentedControl* make(QList<Option> options, std::function<QString(const Option&)> title,
                                        Binding<Option> selection, bool glass, QWidget* parent = nullptr)
    {
        return make(std::move(options), std::move(title), std::move(selection),
                    glass ? Appearance::glass : Appearance::bordered, parent);
    }

    Appearance appearance() const { return appearance_; }
    int selectedIndex() const { return selection_.get(); }
    QList<QAbstractButton*> segments() const { return segments_; }
    // True when the segments stand in one row (not stacked).
    bool isRow() const;
    // Reads the binding again (after the caller changed it).
    void refresh();
    // The control is where its area's keyboard lands: on the chosen segment, its one Tab stop.
    void markLanding();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void select(int index);

    Appearance appearance_;
    Binding<int> selection_;
    QList<QAbstractButton*> segments_;
    FitLayout* columns_ = nullptr;
    bool landing_ = false;
};

} // namespace sorvel
