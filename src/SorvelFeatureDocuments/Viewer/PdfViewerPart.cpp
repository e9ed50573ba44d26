/*
 * Ties each part to its model: the context's parent owns it, and its flows join the shared task
 * bag.
 */
#include "SorvelFeatureDocuments/Viewer/PdfViewerPart.h"

namespace sorvel {

PdfViewerPart::PdfViewerPart(const PdfViewerContext& context)
    : QObject(&context.parent), owner_(context.owner), tasks_(context.tasks)
{
}

PdfViewerPart::~PdfViewerPart() = default;

void PdfViewerPart::spawn(std::function<void()> flow) { spawnFlow(this, tasks_, std::move(flow)); }

} // namespace sorvel

#include "moc_PdfViewerPart.cpp"
