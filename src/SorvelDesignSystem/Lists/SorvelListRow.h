#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QVBoxLayout;

namespace sorvel {

class FitLayout;
class ThemedText;

// The fill of a row group. A value set on a widget (sorvelSetRowGroupFill) applies to every group
// below it that was made without a fill of its own.
enum class SorvelRowGroupFill { surface, muted };

void sorvelSetRowGroupFill(QWidget* widget, SorvelRowGroupFill fill);
// The nearest value set on the widget or an ancestor; `surface` when none is.
SorvelRowGroupFill sorvelRowGroupFill(const QWidget* widget);

// The rounded card that stacks rows with hairline dividers between them.
class SorvelRowGroup : public QWidget {
    Q_OBJECT
public:
    explicit SorvelRowGroup(std::optional<SorvelRowGroupFill> fill = std::nullopt, QWidget* parent = nullptr);

    void addRow(QWidget* row);
    // The column the rows lie in (no margins, no spacing), for a group that is one row and lays
    // out that row's parts in it itself, without a widget between.
    QVBoxLayout* column() const;
    // Exactly these rows, in this order: rows already in the group move, new ones join, and those
    // left out leave the layout (their owner deletes them).
    void setRows(const QList<QWidget*>& rows);
    // The rows given by addRow and setRows, shown or not (not what a group of one row lays out
    // in its column itself).
    QList<QWidget*> rows() const;
    SorvelRowGroupFill effectiveFill() const;
    // The dividers over the top edge of every shown row but the first, in this widget's coordinates.
    QList<QRectF> dividerRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SorvelRowGroupFill> explicitFill_;
    QList<QPointer<QWidget>> rows_;
};

// The shown row groups under `root` (itself too) whose rows, two or more, are each one button
// that acts or opens and takes Tab: a run of rows the keyboard would cross one Tab at a time, which
// wants to be one Tab stop that the arrows walk (`KeyboardConventions::makeRowsOneTabStop`). Rows
// that hold a value (a field, a toggle, a menu of choices) are a form, a Tab a field, and a group
// of one row laid out in its column is a card, not rows. A keyed list standing among the group's
// rows (a box, a lazy column) counts as the rows it holds.
QList<SorvelRowGroup*> sorvelRowGroupsTabbedRowByRow(QWidget* root);

// The picture at the start of a row: a symbol, or a small spinner.
struct SorvelRowIcon {
    enum class Kind { symbol, progress };
    Kind kind = Kind::symbol;
    QString name;
    static SorvelRowIcon symbol(QString name) { return {Kind::symbol, std::move(name)}; }
    static SorvelRowIcon progress() { return {Kind::progress, {}}; }
};

// What a list row shows and does.
struct SorvelListRowContent {
    std::optional<SorvelRowIcon> icon{};
    QString title{};
    std::optional<QString> meta{};
    std::optional<int> titleLineLimit{};
    // Title and meta read as one accessible text.
    bool combinesText = false;
    bool showsChevron = false;
    // The main part's object name.
    std::optional<QString> identifier{};
    // Makes the main part a button.
    std::function<void()> onOpen{};
    // The caller's view at the end of the row; the row takes it.
    QWidget* trailing = nullptr;
};

// One row: optional icon, a title, optional meta line, optional chevron and a trailing view of the
// caller's. With `onOpen` the main part is a button; the trailing view never is part of it. At
// accessibility text sizes the icon goes, the title wraps freely and the trailing view moves below.
class SorvelListRow : public QWidget {
    Q_OBJECT
public:
    explicit SorvelListRow(SorvelListRowContent content, QWidget* parent = nullptr);

    QWidget* mainPart() const { return main_; }
    QWidget* iconBox() const { return iconBox_; }
    QWidget* trailing() const { return trailing_; }
    ThemedText* titleText() const { return title_; }
    ThemedText* metaText() const { return meta_; }
    // What the row shows, changed in place: the row and its parts (the one holding the keyboard
    // among them) stay.
    void setTitle(const QString& title);
    void setMeta(const std::optional<QString>& meta);
    void setIcon(const SorvelRowIcon& icon);
    // True while the trailing view stands below the main part.
    bool isStacked() const;

private:
    void relayout();
    void nameForAccessibility();

    QBoxLayout* arrangement_ = nullptr;
    QBoxLayout* column_ = nullptr;
    ThemedText* meta_ = nullptr;
    QWidget* picture_ = nullptr;
    bool speaksWhole_ = false;
    QWidget* main_ = nullptr;
    QWidget* iconBox_ = nullptr;
    ThemedText* title_ = nullptr;
    QWidget* trailing_ = nullptr;
    std::optional<int> titleLineLimit_;
};

// The small title line above a group, with trailing content that moves under the title when the
// two do not fit side by side.
class SorvelSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SorvelSectionHeader(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    bool isRow() const;

private:
    FitLayout* layout_ = nullptr;
};

} // namespace sorvel
