#pragma once

#include "SorvelDesignSystem/Support/Keyboard/Traits.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QWidget>
#include <optional>

class QAbstractScrollArea;
class QLineEdit;
class QPlainTextEdit;

namespace sorvel {

// The base look of a whole screen: body font, primary text colour, tint and the app background
// (the background reaches the window's edges).
void sorvelScreenStyle(QWidget* screen);
// A scrolling list on the app background instead of its own.
void sorvelListBackground(QAbstractScrollArea* list);

// The chrome of a text field, one line or several: padding, a rounded fill, and a ring while the
// field has focus. The field's own frame is removed; a click anywhere on the chrome, padding
// included, goes to the field. A field turned off is drawn faded, its text secondary, so it never
// looks like one that takes typing.
class SorvelFieldStyle : public QWidget, public KeyboardConventions::RingShaped {
    Q_OBJECT
    Q_INTERFACES(sorvel::KeyboardConventions::RingShaped)
public:
    explicit SorvelFieldStyle(QLineEdit* field, QWidget* parent = nullptr);
    explicit SorvelFieldStyle(QPlainTextEdit* field, QWidget* parent = nullptr);
    // The one-line field; none around a text edit.
    QLineEdit* field() const { return field_; }
    // The field inside, of either kind.
    QWidget* input() const { return input_; }
    bool isFocused() const { return focused_; }
    // The ring goes round the chrome's rounded fill, the field inside it ringed as the chrome.
    KeyboardConventions::RingShape ringShape() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Hands a mouse event in the padding to the field, at the nearest point inside it.
    void forward(QMouseEvent* event);
    void follow(QWidget* input);

    QLineEdit* field_ = nullptr;
    QWidget* input_ = nullptr;
    bool focused_ = false;
};

SorvelFieldStyle* sorvelFieldStyle(QLineEdit* field);
SorvelFieldStyle* sorvelFieldStyle(QPlainTextEdit* field);

// A caption-sized title above any form control.
class SorvelLabeledField : public QWidget {
    Q_OBJECT
public:
    SorvelLabeledField(const QString& title, QWidget* content, QWidget* parent = nullptr);
};

// A secondary-coloured footnote line that wraps.
class SorvelFootnote : public ThemedText {
    Q_OBJECT
public:
    explicit SorvelFootnote(const QString& text, QWidget* parent = nullptr);
};

// A titled surface panel grouping the controls of one settings section; plain text inside takes
// the subheadline font and the primary text colour.
class SorvelSettingsSection : public QWidget {
    Q_OBJECT
public:
    SorvelSettingsSection(const QString& title, const std::optional<QString>& subtitle, QWidget* content, QWidget* parent = nullptr);
    SorvelFootnote* subtitle() const { return subtitle_; }

private:
    SorvelFootnote* subtitle_ = nullptr;
};

} // namespace sorvel
