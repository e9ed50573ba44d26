#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"

#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// What the viewer shows: the PDF itself or My copy, the server's recognised text of it.
enum class PdfViewerContentMode { pdf, ocr };
SORVEL_ENUM_STRINGS(PdfViewerContentMode, {PdfViewerContentMode::pdf, "pdf"}, {PdfViewerContentMode::ocr, "ocr"})

// What the viewer needs besides its bundle; tests give their own.
struct PdfViewerServices {
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
    // None: the application's PDF cache folders.
    std::optional<QString> pdfCacheDirectory{};
    // My copy's page images.
    OcrImageSource images{};
};

struct PdfViewerInput {
    QString setId{};
    // None: nothing can be loaded.
    std::optional<QString> fileHash{};
    // 0-based.
    std::optional<qint64> initialPageIndex{};
    // The server is still preparing the file, as the opener knows it.
    bool fileProcessing = false;
    DocumentsFeatureDependencies dependencies{};
    PdfViewerServices services{};
};

} // namespace sorvel
