#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

class QBoxLayout;
class QSpacerItem;

namespace sorvel {

// The place of a part in a row or a column that most of its owners never show (an error line, an
// empty state, a folded queue), kept by an empty item of the layout's, which takes no room and no
// spacing. A part put there later stands where it was placed among the layout's other items.
class SorvelLatePlace {
public:
    SorvelLatePlace() = default;
    // The place at the end of `layout`, as far as it is built.
    explicit SorvelLatePlace(QBoxLayout* layout, int stretch = 0, Qt::Alignment alignment = {});

    // The widget the part is to be made in (the layout's).
    QWidget* parentWidget() const;
    // Puts `part` in the place, shown.
    void put(QWidget* part) const;

private:
    QBoxLayout* layout_ = nullptr;
    QSpacerItem* marker_ = nullptr;
    int stretch_ = 0;
    Qt::Alignment alignment_{};
};

// A part made the first time it is to show, in its place, and kept from then on: shown and hidden
// in place, so its owner pays for the parts it shows only, and a part holding the keyboard stays
// the same control.
template <class Part>
class SorvelLatePart {
public:
    using Make = std::function<Part*(QWidget* parent)>;

    SorvelLatePart() = default;
    // The part's place at the end of `layout`; `make` makes it inside `parent`.
    SorvelLatePart(QBoxLayout* layout, Make make, int stretch = 0, Qt::Alignment alignment = {})
        : place_(layout, stretch, alignment), make_(std::move(make))
    {
    }
    // One part to a place: moved into its member, never copied.
    SorvelLatePart(SorvelLatePart&&) = default;
    SorvelLatePart& operator=(SorvelLatePart&&) = default;
    SorvelLatePart(const SorvelLatePart&) = delete;
    SorvelLatePart& operator=(const SorvelLatePart&) = delete;

    // The part; null until it was first shown.
    Part* get() const { return part_; }
    Part* operator->() const { return part_; }
    explicit operator bool() const { return part_ != nullptr; }
    // Whether it is made and not hidden.
    bool isShown() const { return part_ && !part_->isHidden(); }

    // Shows the part, made the first time, or hides it once made. The part when it shows, else null.
    Part* setShown(bool shown)
    {
        if (!shown) {
            if (part_)
                part_->hide();
            return nullptr;
        }
        if (!part_) {
            part_ = make_(place_.parentWidget());
            place_.put(part_);
        } else {
            part_->show();
        }
        return part_;
    }

private:
    SorvelLatePlace place_;
    Make make_;
    QPointer<Part> part_;
};

} // namespace sorvel
