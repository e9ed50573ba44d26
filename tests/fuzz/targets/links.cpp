// Links that open the app (the desktop's URL handler, tutor chat links, notifications) over any
// text: the router's reading is the same every time and hashes alike, a subject's id is trimmed and
// never blank, quiz results name a usable subject and completion, a subject's payload is stored and
// read back equal, its file hash is a plain name, and the documents place's reading of it gives only
// trimmed, non-blank ids and page ranges that do not run backwards.
#include "FeatureFuzzSupport.h"

#include "SorvelAppShared/Documents/DocumentsPayloadRoute.h"
#include "SorvelAppShared/Navigation/Route.h"
#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

namespace {

bool isUsableId(const QString& id) { return !text::trimmed(id).isEmpty() && !id.contains(u'/'); }

void checkDocuments(const std::optional<SubjectTabPayload>& payload)
{
    if (const std::optional<DocumentsPayloadRoute> route = DocumentsPayloadRoute::of(payload)) {
        if (route->id)
            FUZZ_CHECK(!route->id->isEmpty() && *route->id == text::trimmed(*route->id));
        FUZZ_CHECK(route->kind == DocumentsPayloadRoute::Kind::studyGuides || route->id);
        FUZZ_CHECK(!route->page || route->kind == DocumentsPayloadRoute::Kind::pdf);
        if (route->page)
            FUZZ_CHECK(DocumentsPayloadRoute::openPageIndex(*route->page) >= 0);
    }
    for (const ChatAttachment& attachment : DocumentsPayloadRoute::pageAttachments(payload)) {
        const auto* pages = std::get_if<ChatAttachment::PdfPages>(&attachment.value);
        FUZZ_CHECK(pages && !pages->fileHash.isEmpty() && pages->startPage <= pages->endPage);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    static const ProductWebHosts webHosts{{QStringLiteral("sorvel.app")}};
    const QUrl url(text);
    const std::optional<Route> route = Route::parse(url, webHosts);
    FUZZ_CHECK(Route::parse(url, webHosts) == route);
    if (!route)
        return 0;
    FUZZ_CHECK(Route::isAcceptedDeepLinkOrigin(url, webHosts));
    FUZZ_CHECK(qHash(*route) == qHash(*Route::parse(url, webHosts)));
    (void)route->description();
    if (const auto* results = route->as<Route::QuizResults>())
        FUZZ_CHECK(isUsableId(results->reference.setId) && isUsableId(results->reference.completionEventId));
    if (const auto* subject = route->as<Route::Subject>()) {
        FUZZ_CHECK(!subject->setId.isEmpty() && subject->setId == text::trimmed(subject->setId));
        FUZZ_CHECK(route->setId() == subject->setId);
        FUZZ_CHECK(subject->payload.has_value());
        FUZZ_CHECK(fuzz::survivesJson(*subject->payload));
        // A file hash names a file of the PDF cache: it can never lead out of it.
        if (const std::optional<QString>& hash = subject->payload->fileHash)
            FUZZ_CHECK(*hash != u"." && *hash != u".." && !hash->contains(u'/') && !hash->contains(u'\\')
                       && !hash->contains(QChar(0)));
        checkDocuments(subject->payload);
    }
    return 0;
}
