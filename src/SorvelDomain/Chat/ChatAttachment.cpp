/*
 * Converts chat attachments between JSON and a variant with one alternative per kind. The text
 * under "kind" drives both directions: fromJson reads it first and uses it to decide which further
 * keys to demand, while toJson visits the variant and writes the matching word back. File kinds
 * share "fileHash" and "label"; a scope of subjects has its own set of keys instead. A new kind
 * therefore needs an enum entry with its word, a case in the switch and a lambda in the visit.
 */
#include "SorvelDomain/Chat/ChatAttachment.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Overloaded.h"

namespace sorvel {

namespace {

// The discriminator as it travels, kept apart from the variant's own index so that reordering the
// alternatives cannot change the JSON.
enum class Kind { image, corpus, pdf, studyDoc, setDocument, pdfChapter, pdfPages, subjects };
SORVEL_ENUM_STRINGS(Kind, {Kind::image, "image"}, {Kind::corpus, "corpus"}, {Kind::pdf, "pdf"},
                    {Kind::studyDoc, "study_doc"}, {Kind::setDocument, "set_document"},
                    {Kind::pdfChapter, "pdf_chapter"}, {Kind::pdfPages, "pdf_pages"}, {Kind::subjects, "subjects"})

} // namespace

ChatAttachment ChatAttachment::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    const Kind kind = in.required<Kind>("kind");
    QString fileHash, label;
    // A subjects attachment has no file, and its label may be absent, so demanding these two keys
    // for it would reject valid input.
    if (kind != Kind::subjects) {
        fileHash = in.required<QString>("fileHash");
        label = in.required<QString>("label");
    }
    // Read for every kind, so a query that is not text fails even where it is dropped.
    std::optional<QString> query = in.optional<QString>("query");
    switch (kind) {
    case Kind::image:
        return {Image{fileHash, label}};
    case Kind::corpus:
        return {Corpus{fileHash, label, query}};
    case Kind::pdf:
        return {Pdf{fileHash, label, query}};
    case Kind::studyDoc:
        return {StudyDoc{fileHash, label, query}};
    case Kind::setDocument:
        // Elements of a braced list are evaluated left to right, so "documentId" is read while the
        // result is being built, and a failure there leaves no half-filled attachment behind.
        return {SetDocument{fileHash, in.required<QString>("documentId"), label, query}};
    case Kind::pdfChapter: {
        QString chapterId = in.required<QString>("chapterId");
        std::optional<QString> outlineSource = in.optional<QString>("outlineSource");
        // The list follows the member order of PdfChapter, where the label stands before the
        // pages. Both pages are qint64, so swapping them would still compile.
        return {PdfChapter{fileHash, chapterId, outlineSource, label, in.required<qint64>("startPage"),
                           in.required<qint64>("endPage"), query}};
    }
    case Kind::pdfPages: {
        const qint64 startPage = in.required<qint64>("startPage");
        // Here the pages come before the label, unlike in PdfChapter.
        return {PdfPages{fileHash, startPage, in.required<qint64>("endPage"), label, query}};
    }
    case Kind::subjects:
        // Leaves the switch for the scope decoding below, which no other kind reaches.
        break;
    }
    // The scope's own kind travels under "scope", because "kind" already names the attachment:
    // {"kind":"subjects","scope":"folder","folderId":"f1"} becomes a scope of kind "folder" with
    // folderId "f1". The scope's subjectId and fileHash stay unset.
    ChatScopeRecord scope{.kind = in.required<QString>("scope")};
    scope.folderId = in.optional<QString>("folderId");
    scope.subjectIds = in.optional<QList<QString>>("subjectIds");
    scope.label = in.optional<QString>("label");
    return {Subjects{std::move(scope)}};
}

QJsonValue ChatAttachment::toJson() const
{
    json::Writer out;
    // std::visit needs a handler for each alternative, so one added to the variant without a
    // lambda here stops the build instead of being written wrongly.
    std::visit(Overloaded{
                   [&](const Image& a) { out.set("kind", Kind::image).set("fileHash", a.fileHash).set("label", a.label); },
                   [&](const Corpus& a) {
                       // An absent query leaves its key out, so it reads back as absent rather
                       // than as empty text.
                       out.set("kind", Kind::corpus).set("fileHash", a.fileHash).set("label", a.label).setIfPresent("query", a.query);
                   },
                   [&](const Pdf& a) {
                       out.set("kind", Kind::pdf).set("fileHash", a.fileHash).set("label", a.label).setIfPresent("query", a.query);
                   },
                   [&](const StudyDoc& a) {
                       out.set("kind", Kind::studyDoc).set("fileHash", a.fileHash).set("label", a.label).setIfPresent("query", a.query);
                   },
                   [&](const SetDocument& a) {
                       out.set("kind", Kind::setDocument)
                           .set("fileHash", a.fileHash)
                           .set("documentId", a.documentId)
                           .set("label", a.label)
                           .setIfPresent("query", a.query);
                   },
                   [&](const PdfChapter& a) {
                       out.set("kind", Kind::pdfChapter)
                           .set("fileHash", a.fileHash)
                           .set("chapterId", a.chapterId)
                           .setIfPresent("outlineSource", a.outlineSource)
                           .set("label", a.label)
                           .set("startPage", a.startPage)
                           .set("endPage", a.endPage)
                           .setIfPresent("query", a.query);
                   },
                   [&](const PdfPages& a) {
                       out.set("kind", Kind::pdfPages)
                           .set("fileHash", a.fileHash)
                           .set("label", a.label)
                           .set("startPage", a.startPage)
                           .set("endPage", a.endPage)
                           .setIfPresent("query", a.query);
                   },
                   [&](const Subjects& a) {
                       // Mirrors the key mapping in fromJson: the scope's kind goes out under
                       // "scope". Handing over the scope's own toJson result would put its kind
                       // under "kind" and clash with the word that selects this case.
                       out.set("kind", Kind::subjects)
                           .set("scope", a.scope.kind)
                           .setIfPresent("folderId", a.scope.folderId)
                           .setIfPresent("subjectIds", a.scope.subjectIds)
                           .setIfPresent("label", a.scope.label);
                   },
               },
               value);
    return out.value();
}

} // namespace sorvel
