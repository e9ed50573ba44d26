#include "SorvelDomain/Foundation/LocalizedText.h"

#include <QLocale>

#include <algorithm>

#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

namespace sorvel {

namespace {

icu::UnicodeString unicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

// One collator per thread: making one costs far more than a search.
icu::RuleBasedCollator* primaryCollator()
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray name = QLocale().name().toLatin1();
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale(name.constData()), status));
        if (U_FAILURE(status) || !made)
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::PRIMARY);
        return made;
    }();
    return dynamic_cast<icu::RuleBasedCollator*>(collator.get());
}

// Printable ASCII and the usual white space: characters that an untailored collator orders by
// themselves, case aside, none of them ignorable or joined with a neighbour.
bool isPlainAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x20 && u <= 0x7E) || u == u'\t' || u == u'\n' || u == u'\r';
    });
}

bool isUntailored(const icu::RuleBasedCollator& collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const bool plainOptions = collator.getAttribute(UCOL_ALTERNATE_HANDLING, status) == UCOL_NON_IGNORABLE
        && collator.getAttribute(UCOL_CASE_LEVEL, status) == UCOL_OFF;
    return U_SUCCESS(status) && plainOptions && collator.getRules().isEmpty();
}

} // namespace

// ICU's own collator rather than QCollator: Qt built without ICU ignores the numeric mode.
int localizedStandardCompare(const QString& left, const QString& right)
{
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray name = QLocale().name().toLatin1();
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale(name.constData()), status));
        if (U_FAILURE(status) || !made)
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::SECONDARY);
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return U_SUCCESS(status) ? std::move(made) : std::unique_ptr<icu::Collator>();
    }();
    if (!collator)
        return QString::compare(left, right, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = collator->compare(unicode(left), unicode(right), status);
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

struct LocalizedContains::Search {
    icu::UnicodeString pattern;
    // The search needs some text when made; each call then sets its own.
    icu::UnicodeString placeholder{u" "};
    std::unique_ptr<icu::StringSearch> search;
};

LocalizedContains::LocalizedContains(const QString& query) : query_(query)
{
    icu::RuleBasedCollator* collator = primaryCollator();
    if (query.isEmpty() || !collator)
        return;
    auto made = std::make_unique<Search>();
    made->pattern = unicode(query);
    UErrorCode status = U_ZERO_ERROR;
    made->search = std::make_unique<icu::StringSearch>(made->pattern, made->placeholder, collator, nullptr, status);
    if (U_SUCCESS(status))
        search_ = std::move(made);
    thread_local const bool untailored = isUntailored(*collator);
    asciiShortcut_ = search_ && untailored && isPlainAscii(query);
}

LocalizedContains::~LocalizedContains() = default;

bool LocalizedContains::operator()(const QString& text) const
{
    if (query_.isEmpty() || text.isEmpty())
        return false;
    if (!search_ || (asciiShortcut_ && isPlainAscii(text)))
        return text.contains(query_, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString target = unicode(text);
    search_->search->setText(target, status);
    if (U_FAILURE(status))
        return text.contains(query_, Qt::CaseInsensitive);
    const int32_t found = search_->search->first(status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

bool localizedStandardContains(const QString& text, const QString& query) { return LocalizedContains(query)(text); }

} // namespace sorvel
