#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <memory>

namespace sorvel {

class MarkdownText;
class SymbolView;

// One answer option as a card: its marker, the option's text (struck through while eliminated)
// and the card's fill and border by state. A click chooses it (signal `clicked`); its context menu
// eliminates or restores it (`eliminationToggled`). The accessible description says "Eliminated"
// or "Selected".
class QuizOptionRow : public SorvelButton {
    Q_OBJECT
public:
    QuizOptionRow(QString option, bool isMultiple, QuizOptionVisualState state, QWidget* parent = nullptr);

    const QString& option() const { return option_; }
    QuizOptionVisualState state() const { return *state_; }
    void setState(QuizOptionVisualState state);
    // The context menu's one action, as titled now.
    QString eliminationActionTitle() const;

signals:
    void eliminationToggled();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QuizOptionRow(std::shared_ptr<QuizOptionVisualState> state, QString option, bool isMultiple, QWidget* parent);
    void rebuildText();

    QString option_;
    bool isMultiple_;
    std::shared_ptr<QuizOptionVisualState> state_;
    SymbolView* marker_;
    MarkdownText* text_ = nullptr;
    QWidget* content_;
};

} // namespace sorvel
