#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"

#include <QCoreApplication>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace sorvel {

OcrReaderView::OcrReaderView(QWidget* parent) : QWidget(parent), browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("reader.myCopy"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    browser_->setOpenLinks(false);
}

void OcrReaderView::setBundle(const OcrBundle& bundle, const OcrPageNumbering& numbering)
{
    if (bundle_ == bundle && numbering_ == numbering)
        return;
    bundle_ = bundle;
    numbering_ = numbering;
    QStringList parts;
    const QList<OcrPage>& pages = bundle.document.pages;
    for (qsizetype k = 0; k < pages.size(); ++k) {
        const qint64 label = k < numbering.pageNumbers.size() ? numbering.pageNumbers[k] : k + 1;
        parts.append(QCoreApplication::translate("Documents", "Page %1").arg(label) + u'\n' +
                     pages[k].markdown);
    }
    // Server text is never interpreted.
    browser_->setPlainText(parts.join(QStringLiteral("\n\n")));
}

QString OcrReaderView::text() const { return browser_->toPlainText(); }

} // namespace sorvel
