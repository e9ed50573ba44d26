#include "SorvelDomain/Foundation/LocalizedText.h"

#include <QLocale>

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace sorvel {

namespace {

icu::UnicodeString unicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

enum class Numbers { asText, byValue };

// A collator of the learner's locale; none where ICU cannot make one.
std::unique_ptr<icu::Collator> localeCollator(icu::Collator::ECollationStrength strength, Numbers numbers)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = QLocale().name().toLatin1();
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale(name.constData()), status));
    if (U_FAILURE(status) || !made)
        return {};
    made->setStrength(strength);
    if (numbers == Numbers::byValue)
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

// One collator per thread: making one costs far more than a search.
icu::RuleBasedCollator* primaryCollator()
{
    thread_local const std::unique_ptr<icu::Collator> collator = localeCollator(icu::Collator::PRIMARY, Numbers::asText);
    return dynamic_cast<icu::RuleBasedCollator*>(collator.get());
}

bool isAsciiUnit(char16_t u) { return (u >= 0x20 && u <= 0x7E) || u == u'\t' || u == u'\n' || u == u'\r'; }

// Printable ASCII and the usual white space: characters that an untailored collator orders by
// themselves, case aside, none of them ignorable or joined with a neighbour.
bool isPlainAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return isAsciiUnit(c.unicode()); });
}

std::vector<int32_t> collationElements(const icu::RuleBasedCollator& collator, const icu::UnicodeString& text)
{
    std::vector<int32_t> out;
    std::unique_ptr<icu::CollationElementIterator> elements(collator.createCollationElementIterator(text));
    if (!elements)
        return out;
    UErrorCode status = U_ZERO_ERROR;
    for (int32_t order = elements->next(status); U_SUCCESS(status) && order != icu::CollationElementIterator::NULLORDER;
         order = elements->next(status))
        out.push_back(order);
    return out;
}

// Whether `c` can never be part of a match of a plain ASCII query, so that text around it can be
// searched piece by piece: it stands alone as a grapheme, it carries a primary weight no ASCII
// character has (a match holding it would differ from the query at the primary level), and it
// makes no contraction with an ASCII neighbour on either side. Asked of the collator once per
// character and thread.
bool separatesAsciiMatches(char16_t c, const icu::RuleBasedCollator& collator)
{
    thread_local QHash<char16_t, bool> known;
    if (const auto found = known.constFind(c); found != known.cend())
        return found.value();
    const auto judge = [&] {
        if (QChar::isSurrogate(c) || u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_OTHER)
            return false;
        thread_local const std::vector<std::pair<char16_t, std::vector<int32_t>>> ascii = [&] {
            std::vector<std::pair<char16_t, std::vector<int32_t>>> out;
            for (char16_t u = 0; u < 0x80; ++u) {
                if (isAsciiUnit(u))
                    out.emplace_back(u, collationElements(collator, icu::UnicodeString(u)));
            }
            return out;
        }();
        const std::vector<int32_t> own = collationElements(collator, icu::UnicodeString(c));
        const bool foreignPrimary = std::any_of(own.cbegin(), own.cend(), [&](int32_t order) {
            const int32_t primary = icu::CollationElementIterator::primaryOrder(order);
            return primary != 0 && std::none_of(ascii.cbegin(), ascii.cend(), [&](const auto& each) {
                       return std::any_of(each.second.cbegin(), each.second.cend(), [&](int32_t other) {
                           return icu::CollationElementIterator::primaryOrder(other) == primary;
                       });
                   });
        });
        if (!foreignPrimary)
            return false;
        for (const auto& [u, elements] : ascii) {
            std::vector<int32_t> before = elements;
            before.insert(before.end(), own.cbegin(), own.cend());
            std::vector<int32_t> after = own;
            after.insert(after.end(), elements.cbegin(), elements.cend());
            icu::UnicodeString pair(u);
            pair.append(c);
            icu::UnicodeString reversed(c);
            reversed.append(u);
            if (collationElements(collator, pair) != before || collationElements(collator, reversed) != after)
                return false;
        }
        return true;
    };
    const bool separates = judge();
    known.insert(c, separates);
    return separates;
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
    thread_local const std::unique_ptr<icu::Collator> collator = localeCollator(icu::Collator::SECONDARY, Numbers::byValue);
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

LocalizedContains::LocalizedContains(const QString& query, Options options) : query_(query), shortcuts_(options.shortcuts)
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

std::optional<bool> LocalizedContains::asciiPiecesContain(QStringView text) const
{
    icu::RuleBasedCollator* collator = primaryCollator();
    qsizetype start = 0;
    qsizetype lastSeparator = -2;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (isAsciiUnit(u))
            continue;
        // Two in a row might contract with each other: the collator decides.
        if (lastSeparator == i - 1 || !separatesAsciiMatches(u, *collator))
            return std::nullopt;
        if (text.sliced(start, i - start).contains(query_, Qt::CaseInsensitive))
            return true;
        start = i + 1;
        lastSeparator = i;
    }
    return text.sliced(start).contains(query_, Qt::CaseInsensitive);
}

bool LocalizedContains::operator()(QStringView text) const
{
    if (query_.isEmpty() || text.isEmpty())
        return false;
    if (!search_ || (asciiShortcut_ && isPlainAscii(text)))
        return text.contains(query_, Qt::CaseInsensitive);
    if (asciiShortcut_ && shortcuts_) {
        if (const std::optional<bool> found = asciiPiecesContain(text))
            return *found;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Read where it lies: the text outlives the search.
    const icu::UnicodeString target(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    search_->search->setText(target, status);
    if (U_FAILURE(status))
        return text.contains(query_, Qt::CaseInsensitive);
    const int32_t found = search_->search->first(status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

bool localizedStandardContains(const QString& text, const QString& query) { return LocalizedContains(query)(text); }

bool LocalizedContains::matchesAsciiTextByCase() const
{
    // Without a collator every text is matched by case; with one, only an untailored one leaves
    // plain ASCII text to a case-insensitive match.
    return !query_.isEmpty() && isPlainAscii(query_) && (!search_ || asciiShortcut_);
}

void LocalizedSearchIndex::reserve(qsizetype entries, qsizetype characters)
{
    foldedEnds_.reserve(size_t(entries));
    folded_.reserve(characters);
}

void LocalizedSearchIndex::startEntry() { foldedEnds_.push_back(folded_.size()); }

void LocalizedSearchIndex::add(const QString& text)
{
    Q_ASSERT(!foldedEnds_.empty());
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // Two loops the compiler vectorises, as a list is indexed whole: whether every unit is
    // isAsciiUnit's, then the text lowered.
    unsigned plain = 1;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned u = units[i];
        plain &= unsigned(u - 0x20u <= 0x7Eu - 0x20u) | unsigned(u == u'\t') | unsigned(u == u'\n') | unsigned(u == u'\r');
    }
    if (plain) {
        appendFolded(units, size);
    } else if (!addAsciiPieces(units, size)) {
        others_.push_back({this->size() - 1, otherTexts_.size(), size});
        otherTexts_.append(text);
        return;
    }
    foldedEnds_.back() = folded_.size();
}

void LocalizedSearchIndex::appendFolded(const char16_t* units, qsizetype size)
{
    const qsizetype start = folded_.size();
    folded_.resize(start + size + 1);
    char* out = folded_.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        out[i] = char(u + (char16_t(u - u'A') < 26 ? u'a' - u'A' : 0));
    }
    out[size] = '\0';
}

// Text that is ASCII but for characters no ASCII query matches across is kept as its ASCII pieces,
// each a text of its own, by the rule LocalizedContains searches such text with: a card's "α" or
// "→" then costs no collator at each keystroke.
bool LocalizedSearchIndex::addAsciiPieces(const char16_t* units, qsizetype size)
{
    icu::RuleBasedCollator* collator = primaryCollator();
    if (!collator)
        return false;
    thread_local const bool untailored = isUntailored(*collator);
    if (!untailored)
        return false;
    const qsizetype rollback = folded_.size();
    qsizetype start = 0;
    qsizetype lastSeparator = -2;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (isAsciiUnit(u))
            continue;
        if (lastSeparator == i - 1 || !separatesAsciiMatches(u, *collator)) {
            folded_.resize(rollback);
            return false;
        }
        if (i > start)
            appendFolded(units + start, i - start);
        start = i + 1;
        lastSeparator = i;
    }
    if (size > start)
        appendFolded(units + start, size - start);
    pieced_ = true;
    return true;
}

std::optional<QList<qsizetype>> LocalizedSearchIndex::search(const QString& query) const
{
    const LocalizedContains contains(query);
    // Pieces answer only for a search that reads such text piece by piece itself.
    if (!contains.matchesAsciiTextByCase() || (pieced_ && !(contains.asciiShortcut_ && contains.shortcuts_)))
        return std::nullopt;
    std::vector<bool> holds(size_t(size()), false);
    const QByteArray needle = query.toLatin1().toLower();
    const QByteArrayView text(folded_);
    for (qsizetype at = text.indexOf(needle); at >= 0;) {
        // The entry whose part holds the match; the search goes on after that part.
        const auto end = std::upper_bound(foldedEnds_.cbegin(), foldedEnds_.cend(), at);
        holds[size_t(end - foldedEnds_.cbegin())] = true;
        at = text.indexOf(needle, *end);
    }
    const QStringView otherTexts(otherTexts_);
    for (const Other& other : others_) {
        if (!holds[size_t(other.entry)] && contains(otherTexts.sliced(other.start, other.size)))
            holds[size_t(other.entry)] = true;
    }
    QList<qsizetype> found;
    for (qsizetype entry = 0; entry < size(); ++entry) {
        if (holds[size_t(entry)])
            found.append(entry);
    }
    return found;
}

} // namespace sorvel
