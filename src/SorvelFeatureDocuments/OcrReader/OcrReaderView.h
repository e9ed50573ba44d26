#pragma once

#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"

#include <QWidget>
#include <functional>
#include <optional>

class QTextBrowser;

namespace sorvel {

// The text version of a document ("My copy"): its pages one after another, each under its page
// label, shown as plain text. So far a plain surface: images, exhibits, highlights and position
// reports come with the full reader.
class OcrReaderView : public QWidget {
    Q_OBJECT
public:
    explicit OcrReaderView(QWidget* parent = nullptr);

    void setBundle(const OcrBundle& bundle, const OcrPageNumbering& numbering);
    QString text() const;

private:
    QTextBrowser* browser_;
    std::optional<OcrBundle> bundle_;
    OcrPageNumbering numbering_;
};

} // namespace sorvel
