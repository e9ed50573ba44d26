#pragma once

#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace sorvel {

// A column of described choices: a title and a wrapped description per row, a mark on the chosen
// one. Pressing a row chooses it. The choice lives in the caller's binding; a disabled list is
// drawn at half opacity and ignores presses.
class PlanSettingsChoiceList : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        QString title;
        QString detail;
    };

    // Rows by index; the binding reads -1 when nothing listed is chosen.
    PlanSettingsChoiceList(QList<Choice> choices, Binding<int> selection, QWidget* parent = nullptr);

    template <class Option>
    static PlanSettingsChoiceList* make(QList<Option> options, std::function<Choice(const Option&)> describe,
                                        Binding<Option> selection, QWidget* parent = nullptr)
    {
        QList<Choice> choices;
        for (const Option& option : options)
            choices << describe(option);
        Binding<int> byIndex{[options, get = selection.get] { return int(options.indexOf(get())); },
                             [options, set = selection.set](const int& index) { set(options.at(index)); }};
        return new PlanSettingsChoiceList(std::move(choices), std::move(byIndex), parent);
    }

    QList<QAbstractButton*> rows() const { return rows_; }
    int selectedIndex() const { return selection_.get(); }
    // Reads the binding again.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void select(int index);

    Binding<int> selection_;
    QList<QAbstractButton*> rows_;
    // The chosen-or-not mark of each row.
    QList<std::function<void(bool chosen)>> marks_;
};

} // namespace sorvel
