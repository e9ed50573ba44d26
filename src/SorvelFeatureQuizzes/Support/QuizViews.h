#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>
#include <functional>

class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace sorvel {

class SorvelButton;
class ThemeColor;
class ThemedText;

// Small pieces the quiz screens share.
namespace QuizViews {

// A translation of the quizzes feature; `key` is the dotted catalogue key where the text has one.
QString text(const char* source, const char* key = nullptr);

// Plain text in the default design at `style` and `weight`, drawn verbatim.
ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight = Theme::Typography::Weight::regular);

// The desktop's Refresh (the key, and an item of the context menu) in place of pulling the screen
// down; it calls `refresh`.
void addRefreshAction(QWidget* screen, const QString& name, std::function<void()> refresh);

// A widget whose layout stacks its children top to bottom `spacing` apart, edge to edge; and that
// layout of a widget made so.
QWidget* stack(int spacing);
QVBoxLayout* stackOf(QWidget* widget);

// A pressed row as wide as its column, whose label is `content` (which takes no clicks itself).
// A row button sized by its own empty title would be as narrow as nothing and hide its content.
SorvelButton* pressedRow(QWidget* content);

// `content` padded by `padding` on a rounded rectangle of `radius` filled with `fill`.
QWidget* filledPanel(QWidget* content, const ThemeColor& fill, qreal radius, int padding);

// `content` in a frameless vertical scroll area that gives it its width.
QScrollArea* scrolling(QWidget* content);


} // namespace QuizViews
} // namespace sorvel
