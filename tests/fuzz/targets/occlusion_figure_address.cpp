// Figure picture addresses from the server: any text is either refused or read as an inline
// picture, never downloaded without a fetcher and never a crash; strict Base64 accepts exactly
// what it writes back the same; a pick key is made from any four corners.
#include "FeatureFuzzSupport.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImageLoader.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"

#include <QDir>
#include <cstring>

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    // Refused addresses are logged: into a file of the run's own, never the learner's log.
    static const bool logged = [] {
        FeatureLog::setFilePath(QDir::temp().filePath(QStringLiteral("fuzz-occlusion-featurelog.txt")));
        return true;
    }();
    (void)logged;
    const QByteArray raw = fuzz::bytes(data, size);
    const OcclusionFigureImageLoader loader(nullptr, true);
    (void)loader.load(QString::fromUtf8(raw));
    (void)loader.load(fuzz::utf16(data, size));
    (void)loader.load(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(raw.toBase64()));

    if (const auto decoded = OcclusionFigureImageLoader::strictBase64(raw))
        FUZZ_CHECK(decoded->toBase64() == raw);
    FUZZ_CHECK(OcclusionFigureImageLoader::strictBase64(raw.toBase64()) == raw);

    if (size >= 4 * sizeof(double)) {
        double corners[4];
        std::memcpy(corners, data, sizeof(corners));
        OcclusionFigureCandidate candidate;
        candidate.pageIndex = qint64(size);
        candidate.regionPt = {corners[0], corners[1], corners[2], corners[3]};
        const QString key = OcclusionFlowViewModel::pickKey(candidate);
        FUZZ_CHECK(key.startsWith(QString::number(size) + u':'));
        FUZZ_CHECK(key.count(u',') == 3);
    }
    return 0;
}
