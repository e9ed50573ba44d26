/*
 * Reads a subject's coverage in a task, turns it into a book map for one file or for the whole
 * subject, and shows the result in a sheet with a Done bar. The first showEvent() starts load(),
 * whose two callbacks set phase_ and call render(). render() reduces the phase and the map to a
 * key, and makeContent() builds the widget for that key. Retry puts the phase back to loading and
 * goes through load() again.
 */
#include "SorvelPlaces/Documents/DocumentsSectionsSheet.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString sectionsTitle()
{
    return QCoreApplication::translate("Documents", "Sections",
                                       "Heading of the Book map: every chapter and section of the subject or file");
}

// Gives both kinds of scope the same shape, so that the input below is gathered by one loop: a
// single file becomes a list of one.
QList<SetFile> scopeFiles(const DocumentsSectionsSheet::Scope& scope)
{
    if (const auto* file = std::get_if<SetFile>(&scope))
        return {*file};
    return std::get<QList<SetFile>>(scope);
}


} // namespace

DocumentsSectionsSheet::DocumentsSectionsSheet(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("documents.sections"));
    setWindowTitle(sectionsTitle());
    sorvelScreenStyle(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new SorvelSheetBar({.title = sectionsTitle(),
                                    .doneText = QCoreApplication::translate("Documents", "Done"),
                                    .doneName = QStringLiteral("documents.sections.done"),
                                    .onDone = [this] {
                                        // The signal goes out before the sheet's host is looked up
                                        // and dismissed. A sheet that sits in no host has just the
                                        // signal, and whoever embeds it must act on that.
                                        emit finished();
                                        if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
                                            host->dismiss();
                                    }});
    bar->row()->setContentsMargins(16, 12, 16, 0);
    outer->addWidget(bar);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    sorvelListBackground(scroll);
    auto* page = new QWidget;
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(10);
    // The file's name heads the page for a single file; a subject's sheet has no such line.
    if (const auto* file = std::get_if<SetFile>(&inputs_.scope)) {
        auto* name = new ThemedText(file->fileName, [] { return T::footnote().font(); }, C::textSecondary());
        name->setObjectName(QStringLiteral("documents.sections.fileName"));
        name->setWrap(false);
        name->setMaximumLines(1);
        column_->addWidget(name);
    }
    content_ = new SorvelKeyedSlot(page);
    // The read started again by Retry: its keyboard goes to Done.
    content_->setEmptyStop(bar->done());
    column_->addWidget(content_);
    column_->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    render();
}

DocumentsSectionsSheet::~DocumentsSectionsSheet() { tasks_.cancelAll(); }

QString DocumentsSectionsSheet::browserId() const
{
    // The set id is part of a file's key too: file "f1" of set "s1" gives "s1.f1", while the whole
    // subject gives "s1". The two therefore keep their open chapters apart.
    if (const auto* file = std::get_if<SetFile>(&inputs_.scope))
        return inputs_.setId + QLatin1Char('.') + file->id;
    return inputs_.setId;
}

// Static and free of widget state, since load() calls it inside the task's work. Coverage files
// are matched to set files by comparing fileHash with the set file's id.
BookMapInput DocumentsSectionsSheet::documentsBookMapInput(const Scope& scope, const QList<CoverageUnitsFile>& files)
{
    const QList<SetFile> scoped = scopeFiles(scope);
    QSet<QString> ids;
    for (const SetFile& file : scoped)
        ids.insert(file.id);
    BookMapInput input;
    QSet<QString> withUnits;
    for (const CoverageUnitsFile& file : files) {
        // The repository answers for the whole set, so coverage of files outside the scope is
        // dropped here.
        if (!ids.contains(file.fileHash))
            continue;
        input.files.append(file);
        // Remembered for the contents rule below: a coverage entry without units does not count as
        // having sections.
        if (!file.units.isEmpty())
            withUnits.insert(file.fileHash);
    }
    for (const SetFile& file : scoped) {
        input.titles.insert(file.id, file.fileName);
        // The first look's page count wins over the file's own. When neither is known the file
        // gets no entry, rather than a count of zero.
        const std::optional<qint64> pages =
            file.firstLook && file.firstLook->pageCount ? file.firstLook->pageCount : file.pageCount;
        if (pages)
            input.pageCounts.insert(file.id, *pages);
        const QList<BookMapContentsRow> rows =
            file.firstLook ? BookMapModel::contentsRows(*file.firstLook) : QList<BookMapContentsRow>();
        // Contents rows go in for a file that has both units and rows, or for one still
        // processing, even when its list is empty. A processed file with five rows but no units is
        // left out, and so is one with units but no rows.
        if ((withUnits.contains(file.id) && !rows.isEmpty()) || file.ingestState == SetFileIngestState::processing)
            input.contents.append({file.id, rows});
    }
    if (const auto* file = std::get_if<SetFile>(&scope))
        input.scope = BookMapScope::file(file->id);
    else
        input.scope = BookMapScope::subject();
    return input;
}

void DocumentsSectionsSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A sheet that is hidden and shown again does not read a second time; the exchange lets just
    // the first show through.
    if (std::exchange(started_, true))
        return;
    load(true);
}

void DocumentsSectionsSheet::load(bool tiedToSheet)
{
    // The work captures copies of the repository pointer, the set id and the scope, so it needs
    // nothing from the sheet while it runs. Phase, map and widgets are changed in the two
    // callbacks.
    auto task = runTask(
        this,
        [repository = inputs_.repository, setId = inputs_.setId, scope = inputs_.scope] {
            return BookMapModel::build(documentsBookMapInput(scope, repository->fetchCoverageUnits(setId).files));
        },
        [this](const BookMap& map) {
            // The map is stored before the phase changes, because render() and makeContent()
            // dereference map_ without a test once the phase is loaded.
            map_ = map;
            phase_ = Phase::loaded;
            render();
        },
        [this](const std::exception_ptr& error) {
            FeatureLog::warn(QStringLiteral("documents.sections.load_failed"),
                             {{QStringLiteral("setId"), inputs_.setId}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
            // The failure is logged in either case, but it does not take away a map that is
            // already there.
            if (phase_ == Phase::loaded)
                return;
            phase_ = Phase::unavailable;
            render();
        });
    // The first read ends with the sheet; a retry's read runs on.
    if (tiedToSheet)
        tasks_.add(task);
}

void DocumentsSectionsSheet::render()
{
    // Keyed by what it shows: a Retry that goes hands the keyboard on as the read starts again.
    QString shown;
    switch (phase_) {
    case Phase::loading: shown = QStringLiteral("loading"); break;
    case Phase::unavailable: shown = QStringLiteral("unavailable"); break;
    // A loaded map without files is shown as a note of its own, not as an empty browser.
    case Phase::loaded: shown = map_->files.isEmpty() ? QStringLiteral("empty") : QStringLiteral("browser"); break;
    }
    content_->setPart(std::optional(shown), [](const QString& key) { return key; }, [this](const QString& key) { return makeContent(key); });
}

// Expects one of the four keys made by render(). Whatever is not matched by the tests falls
// through to the browser, which needs map_ to be set.
QWidget* DocumentsSectionsSheet::makeContent(const QString& key)
{
    if (key == u"loading") {
        auto* loading = new SorvelLoadState(SorvelLoadState::Phase::loading(QCoreApplication::translate(
                                                "Documents", "Loading sections…", "Placeholder while the Book map loads")),
                                            QStringLiteral("exclamationmark.triangle"));
        loading->setObjectName(QStringLiteral("documents.sections.loading"));
        return loading;
    }
    if (key == u"unavailable") {
        auto* unavailable = new SorvelBookMapUnavailable([this] {
            // The phase is set and drawn before the new read starts, so the learner sees loading
            // at once and a second failure is drawn as a change from loading to unavailable.
            phase_ = Phase::loading;
            render();
            load(false);
        });
        unavailable->setObjectName(QStringLiteral("documents.sections.unavailable"));
        return unavailable;
    }
    if (key == u"empty") {
        auto* empty = new ThemedText(
            QCoreApplication::translate("Documents", "Sections appear here after a document finishes processing."),
            [] { return T::subheadline().font(); }, C::textSecondary());
        empty->setObjectName(QStringLiteral("documents.sections.empty"));
        return empty;
    }
    auto* browser = new SorvelBookMapBrowser({
        .map = *map_,
        .mode = SorvelBookMapMode::browse,
        .openKey = browserId(),
        .timeZone = QTimeZone::systemTimeZone(),
        .onOpen = [onRead = inputs_.onRead](const BookMapFile& file, const BookMapRow& row) {
            // A row without a first page has nowhere to open.
            if (row.pageStart && onRead)
                onRead(file.fileHash, *row.pageStart);
        },
        .preferences = inputs_.preferences,
    });
    browser->setObjectName(QStringLiteral("documents.sections.browser"));
    // The sheet's page scrolls: a list scrolling inside it would be boxed in at its least height.
    browser->setScrollsItself(false);
    return browser;
}

} // namespace sorvel

#include "moc_DocumentsSectionsSheet.cpp"
