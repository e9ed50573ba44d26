/*
 * Checks the rules a chat picture has to meet on its way from the learner to the server and back
 * to the screen. Two tables of cases drive the type detection and the validation, where a refusal
 * arrives as a SorvelError whose text is compared word for word. The upload test then runs the
 * same validation through ChatPhotos against a fake repository that records its uploads, so a
 * refused batch can be shown to have sent nothing. The last test covers which picture addresses
 * are accepted, with and without the development flag.
 */
#include "ChatFakes.h"

#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "support/CaseNames.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

struct SniffCase {
    const char* name;
    QByteArray bytes;
    const char* type; // "" for none
};

class ChatImageSniffing : public ::testing::TestWithParam<SniffCase> {};

TEST_P(ChatImageSniffing, ReadsTheFirstBytes)
{
    const auto found = ChatImageSelection::detectMimeType(GetParam().bytes);
    // No detected type becomes a null QString, which Qt compares equal to the empty string the
    // table uses for "none".
    EXPECT_EQ(found.value_or(QString()), QString::fromUtf8(GetParam().type));
}

// The sized QByteArray constructor fixes the exact length of the binary headers. ShortRiff has 11
// bytes, one fewer than the 12 that "RIFF", four length bytes and "WEBP" take up, so it must give
// no type instead of reading past the end.
INSTANTIATE_TEST_SUITE_P(Cases, ChatImageSniffing,
                         ::testing::Values(SniffCase{"Png", QByteArray("\x89PNG", 4), "image/png"},
                                           SniffCase{"Jpeg", QByteArray("\xFF\xD8\xFF", 3), "image/jpeg"},
                                           SniffCase{"Gif87", "GIF87a", "image/gif"},
                                           SniffCase{"Gif89", "GIF89a..", "image/gif"},
                                           SniffCase{"Webp", "RIFF\x01\x02\x03\x04WEBPVP8", "image/webp"},
                                           SniffCase{"RiffOfAnotherKind", "RIFF\x01\x02\x03\x04WAVE", ""},
                                           SniffCase{"ShortRiff", "RIFF1234WEB", ""},
                                           SniffCase{"TooShortPng", QByteArray("\x89PN", 3), ""},
                                           SniffCase{"Empty", QByteArray(), ""},
                                           SniffCase{"Text", "hello world!", ""}),
                         CaseName());

struct CheckCase {
    const char* name;
    QByteArray data;
    const char* contentType;
    const char* sentence; // "" when it passes
};

// Only the first four bytes are real; the rest is filler, which is enough for code that looks at
// the header. The size must be at least 4: the replacement then swaps four bytes for four and the
// length stays exact, which the limit cases depend on.
QByteArray pngOfSize(qsizetype size)
{
    QByteArray bytes(size, 'x');
    bytes.replace(0, 4, QByteArray("\x89PNG", 4));
    return bytes;
}

class ChatImageChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ChatImageChecks, RefuseWithTheSentenceToShow)
{
    const CheckCase& c = GetParam();
    // Stays empty when validate() does not throw, so passing and refused cases share the one
    // comparison at the end.
    QString sentence;
    try {
        ChatImageSelection{c.data, "photo", QString::fromUtf8(c.contentType)}.validate();
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
        sentence = error.text();
    }
    EXPECT_EQ(sentence, QString::fromUtf8(c.sentence));
}

// The limit is inclusive: 10 * 1024 * 1024 = 10485760 bytes pass and 10485761 do not. The empty
// case expects its own sentence, so emptiness has to be tested before the type, which no bytes
// could satisfy.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatImageChecks,
    ::testing::Values(CheckCase{"ExactlyTenMegabytes", pngOfSize(10 * 1024 * 1024), "image/png", ""},
                      CheckCase{"OneByteMore", pngOfSize(10 * 1024 * 1024 + 1), "image/png",
                                "The selected image is larger than 10 MB."},
                      CheckCase{"EmptyBeforeSniffing", QByteArray(), "image/png", "The selected image is empty."},
                      CheckCase{"JpegBytesDeclaredPng", QByteArray("\xFF\xD8\xFF\xE0", 4), "image/png",
                                "Use a PNG, JPEG, WebP, or GIF image."},
                      CheckCase{"TypeNotTaken", pngOfSize(10), "image/heic", "Use a PNG, JPEG, WebP, or GIF image."},
                      CheckCase{"TypeComparedExactly", pngOfSize(10), "image/PNG", "Use a PNG, JPEG, WebP, or GIF image."}),
    CaseName());

TEST(ChatImageUpload, ChecksEverythingBeforeUploadingAndFoldsEqualBytes)
{
    auto repository = std::make_shared<FakeChatRepository>(std::make_shared<ManualClock>());
    // The id is derived from the bytes, so equal pictures get equal ids, as from a server that
    // stores by content.
    repository->onUpload = [](const QByteArray& data, const QString&) {
        return ChatImageUpload{QString::number(qHash(data)), "p", "https://x/y"};
    };
    const ChatImageSelection a{pngOfSize(10), "a.png", "image/png"};
    const ChatImageSelection bad{QByteArray(), "bad.png", "image/png"};
    // The bad picture comes last on purpose: checking and uploading one by one would have sent the
    // two good ones before throwing.
    EXPECT_THROW(ChatPhotos::uploadImageAttachments({a, a, bad}, "s1", *repository), SorvelError);
    EXPECT_TRUE(repository->uploads().empty());

    // Seven good pictures and a bad one make eight. The first six are kept, so the bad one at
    // index 7 is never checked and nothing throws. Six uploads return the same id, which leaves
    // one attachment, named after the selection's "a.png" and not the "p" in the upload's answer.
    QList<ChatImageSelection> eight(7, a);
    eight << bad; // beyond the six kept
    const auto attachments = ChatPhotos::uploadImageAttachments(eight, "", *repository);
    EXPECT_EQ(repository->uploads().size(), 6u);
    EXPECT_EQ(attachments, (QList<ChatAttachment>{ChatAttachment{ChatAttachment::Image{QString::number(qHash(a.data)), "a.png"}}}));
    EXPECT_TRUE(ChatPhotos::uploadImageAttachments({}, "", *repository).isEmpty());
}

TEST(ChatImageUrl, KeepsHttpsAndLoopbackHttpOnlyInDevelopment)
{
    const std::tuple<const char*, bool, bool> cases[] = {
        {"https://cdn.example.com/a.png", false, true}, {"http://cdn.example.com/a.png", true, false},
        {"http://127.0.0.1:8080/a.png", true, true},    {"http://localhost/a.png", false, false},
        {"file:///etc/passwd", true, false},            {"not a url", true, false},
        {"https:///nohost", true, false},               {"HTTPS://cdn.example.com/b", false, true}};
    for (const auto& [text, development, kept] : cases)
        EXPECT_EQ(allowedChatImageURL(QString::fromUtf8(text), development).has_value(), kept) << text;
}

} // namespace
