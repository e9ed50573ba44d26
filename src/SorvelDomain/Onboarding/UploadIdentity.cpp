/*
 * Reads and writes the list of identified files, keeping the failure of one entry apart from the
 * failure of the whole reply. Entries go through a field table that also serves encoding and
 * hashing, while the list around them is walked by hand.
 */
#include "SorvelDomain/Onboarding/UploadIdentity.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

constexpr auto fileFields = json::fields(json::required("fileHash", &UploadIdentity::File::fileHash),
                                         json::required("state", &UploadIdentity::File::state),
                                         json::optional("result", &UploadIdentity::File::result));

} // namespace

UploadIdentity::File UploadIdentity::File::fromJson(const QJsonValue& value)
{
    return json::decodeFields(fileFields, value);
}
QJsonValue UploadIdentity::File::toJson() const { return json::encodeFields(fileFields, *this); }
size_t qHash(const UploadIdentity::File& file, size_t seed) { return json::hashFields(fileFields, file, seed); }

UploadIdentity UploadIdentity::fromJson(const QJsonValue& value)
{
    // A missing or null list fails the reply; only its entries are lenient.
    const QJsonArray entries = json::Reader(value).required<QJsonArray>("files");
    UploadIdentity identity;
    for (const QJsonValue& entry : entries) {
        // The try sits inside the loop: if the second of three entries lacks "fileHash", the first
        // and third are still kept, in order. Only DecodingError is swallowed.
        try {
            identity.files.append(File::fromJson(entry));
        } catch (const DecodingError&) {
        }
    }
    return identity;
}

QJsonValue UploadIdentity::toJson() const { return json::Writer().set("files", files).value(); }

// The hash depends on entry order, as does the equality of the lists.
size_t qHash(const UploadIdentity& identity, size_t seed) { return qHashRange(identity.files.begin(), identity.files.end(), seed); }

} // namespace sorvel
