#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QStackedLayout;

namespace sorvel {

class CardHTMLView;
class FlashcardMediaRepository;

// One card side whose media references are resolved (hydrated) before the card page shows it: a
// progress indicator until the first result, then the page. A new HTML keeps the previous page on
// screen until its own result arrives; only the newest HTML's result is shown.
class FlashcardHTMLPreview : public QWidget {
    Q_OBJECT
public:
    FlashcardHTMLPreview(QString setId, QString html, std::shared_ptr<FlashcardMediaRepository> mediaRepository,
                         QWidget* parent = nullptr);
    ~FlashcardHTMLPreview() override;

    void setHtml(const QString& html);
    const QString& html() const { return html_; }
    // The HTML with its media resolved, once known.
    const std::optional<QString>& hydrated() const { return hydrated_; }
    CardHTMLView* cardView() const { return card_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void hydrate();

    QString setId_;
    QString html_;
    std::shared_ptr<FlashcardMediaRepository> media_;
    std::optional<QString> hydrated_;
    std::optional<QString> requested_;
    quint64 generation_ = 0;
    TaskHandle task_;
    QStackedLayout* stack_ = nullptr;
    QWidget* progress_ = nullptr;
    CardHTMLView* card_ = nullptr;
};

} // namespace sorvel
