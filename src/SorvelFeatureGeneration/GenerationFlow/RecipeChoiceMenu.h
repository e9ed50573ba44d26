#pragma once

#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

class QActionGroup;

namespace sorvel {

// A one-of-many menu behind a whole row: the closed menu shows the caller's label (no frame, no
// arrow); each entry is an exclusive check item with a title and an optional second line. Choosing
// an entry writes the caller's binding; a choice can be replaced, never cleared.
class RecipeChoiceMenu : public QToolButton {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        std::optional<QString> note;
        bool operator==(const Entry&) const = default;
    };

    // The binding reads -1 when the choice is none of the entries.
    RecipeChoiceMenu(QList<Entry> entries, Binding<int> selection, QWidget* label, QWidget* parent = nullptr);

    template <class Option>
    static RecipeChoiceMenu* make(QList<Option> options, Binding<Option> selection,
                                  std::function<QString(const Option&)> title,
                                  std::function<std::optional<QString>(const Option&)> note, QWidget* label,
                                  QWidget* parent = nullptr)
    {
        auto* menu = new RecipeChoiceMenu({}, {[] { return -1; }, [](const int&) {}}, label, parent);
        menu->setOptions(std::move(options), std::move(selection), std::move(title), std::move(note));
        return menu;
    }

    // New options for the same menu (the files or sections read again): the entries are made again
    // only when their texts change, and the button, which may hold the keyboard, stays.
    template <class Option>
    void setOptions(QList<Option> options, Binding<Option> selection, std::function<QString(const Option&)> title,
                    std::function<std::optional<QString>(const Option&)> note = {})
    {
        QList<Entry> entries;
        for (const Option& option : options)
            entries.append({title(option), note ? note(option) : std::nullopt});
        Binding<int> byIndex{[options, get = selection.get] { return int(options.indexOf(get())); },
                             [options, set = selection.set](const int& index) { set(options.at(index)); }};
        setEntries(std::move(entries), std::move(byIndex));
    }
    void setEntries(QList<Entry> entries, Binding<int> selection);

    // The entries' actions, in order; the checked one is the current choice.
    QList<QAction*> entryActions() const;
    QWidget* label() const { return label_; }
    // Checks the entry the binding reads now.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Turned off, the row is drawn faded, as any control that is off.
    void changeEvent(QEvent* event) override;

private:
    Binding<int> selection_;
    QList<Entry> entries_;
    QActionGroup* group_;
    QWidget* label_;
};

// Gives a row the common look of the generation option rows: body semibold type in the primary
// text colour, 16 by 6 padding, full width, at least 52 high.
void applyRecipeRowStyle(QWidget* row);

} // namespace sorvel
