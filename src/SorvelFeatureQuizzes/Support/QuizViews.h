#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>
#include <functional>

class QLayout;
class QWidget;

namespace sorvel {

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

// Deletes every item of `layout`, widgets later (one of them may be running a click now).
void clear(QLayout* layout);

} // namespace QuizViews
} // namespace sorvel
