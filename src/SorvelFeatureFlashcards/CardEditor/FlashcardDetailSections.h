#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

namespace sorvel {

class CardHTMLView;
class ThemedText;

// One side of a card on the card view: its title over the side's page in a panel, at least 120
// points high.
class CardSideSection : public QWidget {
    Q_OBJECT
public:
    CardSideSection(const QString& title, const QString& name, QWidget* parent = nullptr);
    CardHTMLView* card() const { return card_; }

private:
    CardHTMLView* card_ = nullptr;
};

// The visible tags of a card as a row of chips, in tag order.
class TagChips : public QWidget {
    Q_OBJECT
public:
    explicit TagChips(QWidget* parent = nullptr);
    void setTags(const QList<QString>& tags);
    QList<QString> tags() const { return tags_; }

private:
    QList<QString> tags_;
    QWidget* row_ = nullptr;
};

// One side's plain-text editor under its title: body text on the surface colour in a rounded
// field with a strong stroke. Tab moves on to the next field.
class DraftEditorSection : public QWidget {
    Q_OBJECT
public:
    DraftEditorSection(const QString& title, const QString& name, int minimumHeight, QWidget* parent = nullptr);
    QPlainTextEdit* editor() const { return editor_; }

private:
    QPlainTextEdit* editor_ = nullptr;
};

// A section title of the editor screen: callout, semibold.
ThemedText* detailSectionTitle(const QString& text, QWidget* parent);

} // namespace sorvel
