#pragma once

#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"

#include <QWidget>
#include <array>
#include <functional>

class QScrollArea;

namespace sorvel {

class SorvelButton;
class ThemedText;

// The card over a reader while text is selected: the selection quoted (80 characters at most, two
// lines), a dismiss button and five action chips, from asking the tutor to making a quiz. The host
// places it and decides what the intent leads to.
class PdfExcerptActionBar : public QWidget {
    Q_OBJECT
public:
    PdfExcerptActionBar(PdfSelectionExcerpt selection, std::function<void()> onDismiss,
                        std::function<void(PdfExcerptIntent)> onIntent, QWidget* parent = nullptr);

    void setSelection(const PdfSelectionExcerpt& selection);
    const PdfSelectionExcerpt& selection() const { return selection_; }
    QString preview() const;
    SorvelButton* chip(PdfExcerptIntent intent) const;
    SorvelButton* dismissButton() const { return dismiss_; }

    // The selection whole up to 80 user-perceived characters, else its first 80 and "…".
    static QString previewText(const QString& selectedText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PdfSelectionExcerpt selection_;
    ThemedText* preview_;
    SorvelButton* dismiss_;
    QScrollArea* chipScroll_ = nullptr;
    std::array<SorvelButton*, 5> chips_{};
};

} // namespace sorvel
