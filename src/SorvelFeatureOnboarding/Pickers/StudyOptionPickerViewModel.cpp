/*
 * Fetches study options through the repository and works out what a picker shows: the options that
 * match the search, grouped into sorted categories. The grouped result is not stored;
 * filteredOptions() and categories() compute it from options_ and search_ on each call, so a
 * listener reads them again after changed(). load() settles its state before it emits changed(),
 * and only then calls the caller's callback.
 */
#include "SorvelFeatureOnboarding/Pickers/StudyOptionPickerViewModel.h"

#include "SorvelDomain/Foundation/LocalizedText.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QMap>
#include <algorithm>

namespace sorvel {

namespace {

// The order of this list matters: categories() sorts by position in it.
const QStringList& fixedCategories()
{
    static const QStringList names{QStringLiteral("Aviation"), QStringLiteral("Law"), QStringLiteral("Medicine"),
                                   QStringLiteral("Tax"), QStringLiteral("Technology")};
    return names;
}

// Ordinary string order: by Unicode scalar values of the canonical forms, so case counts.
bool scalarLess(const QString& left, const QString& right)
{
    // Composing first makes an accented letter equal to its base letter plus combining mark.
    // Comparing UCS-4 rather than UTF-16 keeps U+1F600 after U+FF5E, which its surrogate D83D
    // would put before it. "Zoology" sorts before "art".
    const QList<uint> a = left.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> b = right.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

QString StudyOptionPickerViewModel::Category::symbolName() const
{
    static const QMap<QString, QString> symbols{
        {QStringLiteral("Aviation"), QStringLiteral("airplane")}, {QStringLiteral("Law"), QStringLiteral("scalemass")},
        {QStringLiteral("Medicine"), QStringLiteral("stethoscope")}, {QStringLiteral("Tax"), QStringLiteral("doc.text")},
        {QStringLiteral("Technology"), QStringLiteral("cloud")}};
    return symbols.value(name, QStringLiteral("books.vertical"));
}

QString StudyOptionPickerViewModel::Category::providerSummary() const
{
    QStringList providers;
    // Providers B, A, B give "A · B".
    for (const OnboardingStudyOption& option : options)
        if (!providers.contains(option.provider))
            providers << option.provider;
    std::sort(providers.begin(), providers.end(), scalarLess);
    return providers.join(QStringLiteral(" · "));
}

StudyOptionPickerViewModel::StudyOptionPickerViewModel(std::shared_ptr<OnboardingRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository))
{
}

// The reply handlers in load() capture a bare `this`, so no task may outlive the model.
StudyOptionPickerViewModel::~StudyOptionPickerViewModel() { tasks_.cancelAll(); }

void StudyOptionPickerViewModel::setSearchText(const QString& text)
{
    // Compares the untrimmed text, so adding a trailing space still emits although the matches
    // stay the same.
    if (text == search_)
        return;
    search_ = text;
    emit changed();
}

void StudyOptionPickerViewModel::load(std::function<void(bool)> finished)
{
    loading_ = true;
    error_.reset();
    emit changed();
    const auto done = [this, finished](bool loaded) {
        loading_ = false;
        emit changed();
        if (finished)
            finished(loaded);
    };
    tasks_.add(runTask(
        this,
        [repository = repository_] {
            // Without a repository the load succeeds with an empty catalogue, so `finished` gets
            // true.
            if (!repository)
                return QList<OnboardingStudyOption>();
            return repository->studyOptions();
        },
        [this, done](const QList<OnboardingStudyOption>& options) {
            // Stored before done(), whose changed() makes listeners read the options.
            options_ = options;
            done(true);
        },
        [this, done](const std::exception_ptr&) {
            // The error's own description is not the learner's business.
            error_ = onboardingText("Study options could not load.");
            done(false);
        }));
}

QList<OnboardingStudyOption> StudyOptionPickerViewModel::filteredOptions() const
{
    // A search of spaces alone counts as no search.
    const QString query = search_.trimmed();
    if (query.isEmpty())
        return options_;
    const LocalizedContains contains(query);
    QList<OnboardingStudyOption> found;
    for (const OnboardingStudyOption& option : options_) {
        bool matches = contains(option.title) || contains(option.code) || contains(option.parent) || contains(option.provider)
            || contains(option.group);
        // Document names are tried only when no other field matched, and the loop stops at the
        // first hit, so an option is added once.
        for (qsizetype i = 0; !matches && i < option.documents.size(); ++i)
            matches = contains(option.documents[i].name);
        if (matches)
            found << option;
    }
    return found;
}

QList<StudyOptionPickerViewModel::Category> StudyOptionPickerViewModel::categories() const
{
    QList<Category> groups;
    for (const OnboardingStudyOption& option : filteredOptions()) {
        // Options keep their catalogue order within a group.
        const auto existing = std::find_if(groups.begin(), groups.end(), [&](const Category& c) { return c.name == option.parent; });
        if (existing != groups.end())
            existing->options << option;
        else
            groups << Category{option.parent, {option}};
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Category& left, const Category& right) {
        const qsizetype a = fixedCategories().indexOf(left.name);
        const qsizetype b = fixedCategories().indexOf(right.name);
        // A name outside the fixed list has index -1. "Law" (1) precedes "Tax" (3), and either
        // precedes "Art" (-1); two unlisted names fall through to string order.
        if (a >= 0 || b >= 0)
            return a >= 0 && (b < 0 || a < b);
        return scalarLess(left.name, right.name);
    });
    return groups;
}

bool StudyOptionPickerViewModel::isExpanded(const QString& category) const
{
    // Searching leaves collapsed_ untouched, so collapsed categories close again once the search
    // is cleared.
    return !search_.trimmed().isEmpty() || !collapsed_.contains(category);
}

void StudyOptionPickerViewModel::toggleCategory(const QString& category)
{
    // remove() returns false when the name was not in the set, which is the case that has to
    // collapse it.
    if (!collapsed_.remove(category))
        collapsed_.insert(category);
    emit changed();
}

} // namespace sorvel

#include "moc_StudyOptionPickerViewModel.cpp"
