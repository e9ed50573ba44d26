/*
 * Declares the Qt plugin object that creates PDF surfaces, page renderers and audio players, each
 * owned by the caller through its unique_ptr.
 */
#pragma once

#include "SorvelFeatureContracts/Media/ReadingMedia.h"

namespace sorvel {

// Qt PDF and Qt Multimedia behind ReadingMedia.
class ReadingMediaPlugin : public QObject, public ReadingMedia {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SORVEL_READING_MEDIA_IID)
    Q_INTERFACES(sorvel::ReadingMedia)

public:
    std::unique_ptr<PdfPagesSurface> makePdfSurface(QWidget* parent) override;
    // Gives nullopt when the PDF cannot be opened; openPdfRenderer gives nullptr then.
    std::optional<int> pdfPageCount(const QString& path) override;
    std::unique_ptr<PdfPageRenderer> openPdfRenderer(const QString& path) override;
    std::unique_ptr<AudioPlayback> makeAudioPlayback(AudioPlayback::Listener listener) override;
};

} // namespace sorvel
