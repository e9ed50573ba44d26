#pragma once

#include <QWidget>

namespace sorvel {

class ThemedText;

// A card's page. For now it shows the page's text, never interpreting it: tags become spaces, a
// heading, paragraph or section ends its line, and nothing is loaded.
class CardHTMLView : public QWidget {
    Q_OBJECT
public:
    explicit CardHTMLView(QWidget* parent = nullptr);

    void setHtml(const QString& html);
    QString html() const { return html_; }
    // The text the learner sees.
    QString shownText() const;

private:
    QString html_;
    ThemedText* text_ = nullptr;
};

} // namespace sorvel
