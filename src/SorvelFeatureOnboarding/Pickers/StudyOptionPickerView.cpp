/*
 * Shows the catalogue of prepared study options, grouped into foldable categories with a search,
 * and writes what the learner picks to a bound selection. Showing the view loads the catalogue
 * through the view model; on success the stored selection is reconciled with the loaded options,
 * then availability is reported. Model changes and taps on options both lead to refresh, which
 * queues one render. The render shows the loading line, the failure or the catalogue, and hands
 * the categories to a keyed list whose sections call back into the view for their option rows.
 * Folding and search text live in the model and choices in the binding, so widgets can be remade
 * without losing state.
 */
#include "SorvelFeatureOnboarding/Pickers/StudyOptionPickerView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Pickers/StudyOptionPickerViewModel.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// A plain rounded plate behind content: the search field's, the category symbol's, the detail's.
class Plate : public QWidget {
public:
    // The stroke and the bar are optional: without them the plate is just its fill. Theme colours
    // are kept rather than plain ones and looked up at each paint, so a repaint picks up the
    // current theme.
    Plate(ThemeColor fill, std::optional<ThemeColor> stroke, qreal radius, std::optional<ThemeColor> bar = std::nullopt)
        : fill_(std::move(fill)), stroke_(std::move(stroke)), radius_(radius), bar_(std::move(bar))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Drawn half a pixel in from each side, so an outline along the edge isn't cut off by the
        // widget's bounds: a plate 36 wide is drawn from 0.5 to 35.5.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(frame, radius_);
        painter.fillPath(shape, fill_.current());
        if (stroke_) {
            painter.setPen(outlinePen(stroke_->current()));
            painter.drawPath(shape);
        }
        // Painted last and from the widget's own edge, so it lies over the fill and the outline: 2
        // wide, the full height, with square corners.
        if (bar_)
            painter.fillRect(QRectF(0, 0, 2, height()), bar_->current());
    }

private:
    ThemeColor fill_;
    std::optional<ThemeColor> stroke_;
    qreal radius_;
    std::optional<ThemeColor> bar_;
};

// A hairline: the guide beside a category's options, the divider under a category.
class GuideLine : public QWidget {
public:
    // Just the thickness is fixed, at 1. The length comes from the layout, so a vertical line
    // grows with the options beside it.
    explicit GuideLine(Qt::Orientation orientation)
    {
        if (orientation == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), C::border().current()); }
};

ThemedText* caption(const QString& text, const ThemeColor& color = C::textSecondary())
{
    return onboardingLabel(text, TextStyle::caption, Weight::regular, color);
}

// Compares by id alone, so a stored choice still matches an option whose title or other details
// have changed.
bool isChosen(const QList<OnboardingStudySelection>& selections, const QString& id)
{
    return std::any_of(selections.begin(), selections.end(), [&](const OnboardingStudySelection& s) { return s.id() == id; });
}

// A line of a category's body: a group's caption, or an option under it.
struct OptionLine {
    // Without an option the line is the group's caption. The selected flag has a meaning only when
    // there is an option.
    QString group;
    std::optional<OnboardingStudyOption> option{};
    bool selected = false;
};

} // namespace

// One category: its header, made once and set in place (folding and a search keep the keyboard on
// it), and while it is open its options, keyed by option and by whether each is chosen.
class StudyOptionPickerView::CategorySection final : public QWidget {
public:
    // The section knows neither the model nor the selection: folding goes out through the first
    // callback, and the second makes the widgets for its lines. The name is used just here and
    // never set again, which holds because the view keeps sections by category name.
    CategorySection(const QString& name, std::function<void()> toggle, std::function<QWidget*(const OptionLine& line)> makeLine)
        : makeLine_(std::move(makeLine))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        header_ = new OnboardingChoiceCard({.fill = ThemeColor(), .selectedFill = ThemeColor(), .radius = 0, .padding = 0});
        header_->setObjectName(QStringLiteral("onboarding.studyOptions.category.") + name);
        header_->setText(name);
        header_->setAccessibleName(name);
        header_->setToolTip(onboardingText("Show or hide study options"));
        header_->contentLayout()->setContentsMargins(0, 12, 0, 12);
        header_->contentLayout()->setSpacing(12);
        auto* symbolPlate = new Plate(C::surfaceMuted(), std::nullopt, 12);
        symbolPlate->setFixedSize(36, 36);
        auto* symbolLayout = new QVBoxLayout(symbolPlate);
        symbolLayout->setContentsMargins(0, 0, 0, 0);
        symbol_ = new SymbolView(QString(), onboardingFont(TextStyle::body), C::textPrimary());
        symbolLayout->addWidget(symbol_, 0, Qt::AlignCenter);
        header_->contentLayout()->addWidget(symbolPlate);
        auto* texts = new QWidget;
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(4);
        textColumn->addWidget(onboardingLabel(name, TextStyle::subheadline, Weight::semibold, C::textPrimary()));
        providers_ = caption(QString());
        textColumn->addWidget(providers_);
        header_->contentLayout()->addWidget(texts, 1);
        // Kept on one line, so a narrow view squeezes the texts beside it and not the number.
        count_ = caption(QString(), C::textPrimary());
        count_->setWrap(false);
        header_->contentLayout()->addWidget(count_);
        chevron_ = new SymbolView(QStringLiteral("chevron.right"), onboardingFont(TextStyle::caption, Weight::semibold), C::textPrimary());
        header_->contentLayout()->addWidget(chevron_);
        // A click only asks for the fold. The chevron, the description and the body change when
        // the view renders again and calls set.
        connect(header_, &QAbstractButton::clicked, this, std::move(toggle));
        column->addWidget(header_);

        body_ = new QWidget;
        auto* bodyRow = new QHBoxLayout(body_);
        bodyRow->setContentsMargins(10, 0, 0, 16);
        bodyRow->setSpacing(6);
        bodyRow->addWidget(new GuideLine(Qt::Vertical));
        lines_ = new SorvelKeyedBox(Qt::Vertical, body_);
        lines_->setSpacing(10);
        // The option holding the keyboard folding away hands it to the category's header.
        lines_->setEmptyStop(header_);
        bodyRow->addWidget(lines_, 1);
        // Starts hidden, and set opens it for an expanded category.
        body_->hide();
        column->addWidget(body_);
        divider_ = new GuideLine(Qt::Horizontal);
        column->addWidget(divider_);
    }

    // Brings the whole section up to date, for a new section and a kept one alike. A folded
    // category gets an empty list of lines, so it holds no option widgets while closed.
    void set(const StudyOptionPickerViewModel::Category& category, bool expanded, bool last, const QList<OnboardingStudySelection>& chosen)
    {
        symbol_->setSymbol(category.symbolName());
        providers_->setText(category.providerSummary());
        count_->setText(QString::number(category.options.size()));
        chevron_->setSymbol(expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"));
        header_->setAccessibleDescription(expanded ? onboardingText("Expanded") : onboardingText("Collapsed"));
        // Dividers stand between categories, so the last one has none below it.
        divider_->setVisible(!last);
        QList<OptionLine> lines;
        if (expanded) {
            // Groups keep the order in which they first appear, and options of one group are
            // brought together even when they are apart in the list. Options of groups A, B, A
            // give five lines: caption A, its two options, caption B, its one option.
            QStringList groups;
            for (const OnboardingStudyOption& option : category.options)
                if (!groups.contains(option.group))
                    groups << option.group;
            for (const QString& group : groups) {
                // An entry with just a group has no option, and that makes it a caption.
                lines.append({group});
                for (const OnboardingStudyOption& option : category.options)
                    if (option.group == group)
                        lines.append({group, option, isChosen(chosen, option.id)});
            }
        }
        // Shown before its lines change, so the keyboard of one that goes can pass to a new one.
        if (expanded)
            body_->show();
        // An option keyed by its id and what it shows: chosen or no longer chosen, it is made again
        // in its place (its detail comes or goes), the keyboard it held going to the one made.
        lines_->setRows(
            lines,
            [](const OptionLine& line) -> QString {
                // A chosen option "a1" titled "Anatomy" has the key "option:a1|1|Anatomy", and
                // "option:a1|0|Anatomy" once it is no longer chosen; the changed key is what gets
                // the row remade. A new title does the same. The prefixes keep a group and an
                // option with the same text apart.
                return line.option ? QStringLiteral("option:%1|%2|%3").arg(line.option->id).arg(line.selected).arg(line.option->title)
                                   : QStringLiteral("group:") + line.group;
            },
            [this](const OptionLine& line) { return makeLine_(line); });
        // A folding body is hidden only after its lines have gone. Hiding it first would make Qt
        // move the keyboard elsewhere before the list could hand it to the header.
        body_->setVisible(expanded);
    }

private:
    // Called whenever a line has to be made, long after construction, so whatever it captures must
    // outlive the section.
    std::function<QWidget*(const OptionLine& line)> makeLine_;
    OnboardingChoiceCard* header_;
    SymbolView* symbol_;
    ThemedText* providers_;
    ThemedText* count_;
    SymbolView* chevron_;
    QWidget* body_;
    SorvelKeyedBox* lines_;
    GuideLine* divider_;
};

// Builds the widgets once and renders the model's starting state. Nothing is loaded here: that
// waits until the view is shown. The model is a child of the view and goes with it.
StudyOptionPickerView::StudyOptionPickerView(Binding<QList<OnboardingStudySelection>> selection,
                                             std::shared_ptr<OnboardingRepository> repository,
                                             std::function<void(bool)> onAvailabilityChanged, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), onAvailabilityChanged_(std::move(onAvailabilityChanged)),
      model_(new StudyOptionPickerViewModel(std::move(repository), this))
{
    setObjectName(QStringLiteral("onboarding.studyOptions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(onboardingLabel(onboardingText("Or choose prepared study materials"), TextStyle::title, Weight::bold, C::textPrimary()));
    column->addWidget(onboardingLabel(onboardingText("Browse by subject and select one or more study options."), TextStyle::footnote,
                                      Weight::regular, C::textSecondary()));

    // The first of three blocks, for loading, failure and the catalogue. All three stay in the
    // column, and render makes one of them visible.
    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("onboarding.studyOptions.loading"));
    auto* loadingRow = new QHBoxLayout(loading_);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary()));
    loadingRow->addWidget(onboardingLabel(onboardingText("Loading study options…"), TextStyle::footnote, Weight::regular, C::textSecondary()), 1);
    column->addWidget(loading_);

    failure_ = new QWidget;
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(16);
    failureText_ = onboardingLabel({}, TextStyle::footnote, Weight::regular, C::dangerText(), QStringLiteral("onboarding.studyOptions.error"));
    failureColumn->addWidget(failureText_);
    auto* retry = new SorvelButton(onboardingText("Try again"), SorvelSecondaryButtonStyle{});
    retry->setObjectName(QStringLiteral("onboarding.studyOptions.retry"));
    // Takes the same path as the first load, so availability is withdrawn again while the new
    // attempt runs.
    connect(retry, &QAbstractButton::clicked, this, &StudyOptionPickerView::load);
    failureColumn->addWidget(retry, 0, Qt::AlignLeading);
    column->addWidget(failure_);

    catalogue_ = new QWidget;
    auto* catalogueColumn = new QVBoxLayout(catalogue_);
    catalogueColumn->setContentsMargins(0, 0, 0, 0);
    catalogueColumn->setSpacing(16);
    auto* searchPlate = new Plate(C::surface(), C::border(), 12);
    auto* searchRow = new QHBoxLayout(searchPlate);
    searchRow->setContentsMargins(12, 12, 12, 12);
    searchRow->setSpacing(10);
    searchRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), onboardingFont(TextStyle::body), C::textSecondary()));
    search_ = new QLineEdit;
    KeyboardConventions::clearsOnEscape(search_);
    search_->setObjectName(QStringLiteral("onboarding.studyOptions.search"));
    search_->setPlaceholderText(onboardingText("Search subjects or exams"));
    search_->setFrame(false);
    search_->setAttribute(Qt::WA_MacShowFocusRect, false);
    search_->setStyleSheet(QStringLiteral("background: transparent;"));
    // Listens to textEdited, which Qt sends for the learner's edits but not for setText. The text
    // that render writes into the field therefore doesn't come back to the model as a new search.
    connect(search_, &QLineEdit::textEdited, model_, &StudyOptionPickerViewModel::setSearchText);
    searchRow->addWidget(search_, 1);
    clearSearch_ = new SorvelButton({}, SorvelGhostButtonStyle{});
    clearSearch_->setSymbol(QStringLiteral("xmark.circle.fill"));
    clearSearch_->setObjectName(QStringLiteral("onboarding.studyOptions.clearSearch"));
    clearSearch_->setAccessibleName(onboardingText("Clear search"));
    // Clearing the field in code doesn't send textEdited, so the model has to be told separately
    // that the search is empty.
    connect(clearSearch_, &QAbstractButton::clicked, this, [this] {
        search_->clear();
        model_->setSearchText(QString());
    });
    searchRow->addWidget(clearSearch_);
    catalogueColumn->addWidget(searchPlate);
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    countRow->addWidget(caption(onboardingText("Study libraries"), C::textPrimary()));
    countRow->addStretch(1);
    count_ = caption({}, C::textPrimary());
    count_->setObjectName(QStringLiteral("onboarding.studyOptions.count"));
    count_->setWrap(false);
    countRow->addWidget(count_);
    catalogueColumn->addLayout(countRow);
    categories_ = new QVBoxLayout;
    categories_->setSpacing(0);
    catalogueColumn->addLayout(categories_);
    categoryList_ = new SorvelKeyedBox(Qt::Vertical);
    categories_->addWidget(categoryList_);
    // Serves both an empty catalogue and a search without a match. Render picks the text.
    empty_ = onboardingLabel({}, TextStyle::footnote, Weight::regular, C::textSecondary(), QStringLiteral("onboarding.studyOptions.empty"));
    empty_->setContentsMargins(0, 16, 0, 16);
    catalogueColumn->addWidget(empty_);
    column->addWidget(catalogue_);

    // Goes to refresh and not straight to render, because a change can start in a category
    // header's click, while the list is still in use.
    connect(model_, &StudyOptionPickerViewModel::changed, this, &StudyOptionPickerView::refresh);
    render();
}

StudyOptionPickerView::~StudyOptionPickerView() = default;

void StudyOptionPickerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored, and don't load again. A show made by the program does, so coming back to the view
    // brings the catalogue up to date.
    if (!event->spontaneous())
        load();
}

// Availability is withdrawn before the request starts and given back only on success. After a
// failure it stays withdrawn, the stored selection is left as it was, and the model's error
// message is shown by render.
void StudyOptionPickerView::load()
{
    if (onAvailabilityChanged_)
        onAvailabilityChanged_(false);
    // The answer may arrive after the view is gone, so the handler holds a guarded pointer and
    // tests it before touching any member.
    model_->load([self = QPointer(this)](bool loaded) {
        if (!self || !loaded)
            return;
        // Stored before availability is reported, so whoever reacts to that report reads choices
        // already matched to the loaded options.
        self->selection_.set(OnboardingStudySelection::reconciled(self->selection_.get(), self->model_->options()));
        if (self->onAvailabilityChanged_)
            self->onAvailabilityChanged_(true);
    });
}

void StudyOptionPickerView::refresh()
{
    // A tap redraws the list that holds the tapped row; the redraw waits for the click to end.
    if (std::exchange(renderQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the render, so a change that arrives while rendering queues a further
        // one.
        renderQueued_ = false;
        render();
    });
}

// Sets the whole view from the model and the binding. The list is reached only when a catalogue is
// ready; otherwise the hidden widgets keep what they last showed.
void StudyOptionPickerView::render()
{
    const bool loading = model_->isLoading();
    // An error message counts only when nothing is loading, so pressing "Try again" replaces the
    // old failure with the loading line.
    const bool failed = !loading && model_->errorMessage();
    loading_->setVisible(loading);
    failure_->setVisible(failed);
    catalogue_->setVisible(!loading && !failed);
    if (failed)
        failureText_->setText(*model_->errorMessage());
    if (loading || failed)
        return;

    // Written only when it differs. Setting the text moves the cursor to the end, which would
    // disturb a learner typing in the middle of a word.
    if (search_->text() != model_->searchText())
        search_->setText(model_->searchText());
    clearSearch_->setVisible(!model_->searchText().isEmpty());
    const QList<OnboardingStudyOption> filtered = model_->filteredOptions();
    // The %Ln marker is filled with the count in the locale's number format, and the translation
    // can choose its plural form by it.
    count_->setText(QCoreApplication::translate("Onboarding", "%Ln options", nullptr, pluralCount(filtered.size())));
    empty_->setVisible(filtered.isEmpty());
    // Tells the two empty cases apart: no options at all, or options that the search doesn't
    // match. With 40 options and no match, the second text shows.
    empty_->setText(model_->options().isEmpty() ? onboardingText("No study options are available yet.")
                                                : onboardingText("No matching study options. Try a subject or exam code."));

    // The categories keyed by name, each set in place: a typed letter, a fold or a choice makes only
    // the options that came or changed.
    const QList<StudyOptionPickerViewModel::Category> categories = model_->categories();
    // Read once, so all sections of this render mark their options from the same choices.
    const QList<OnboardingStudySelection> chosen = selection_.get();
    const QString lastName = categories.isEmpty() ? QString() : categories.last().name;
    // Shared by the sections just made and those kept. It takes copies of the choices and the last
    // name, so it refers to none of this method's locals. Names are the list's keys, so comparing
    // with the last name finds a single section.
    const auto set = [this, chosen, lastName](CategorySection& section, const StudyOptionPickerViewModel::Category& category) {
        section.set(category, model_->isExpanded(category.name), category.name == lastName, chosen);
    };
    categoryList_->setRows(
        categories, [](const StudyOptionPickerViewModel::Category& category) { return category.name; },
        [this, set](const StudyOptionPickerViewModel::Category& category) {
            // The callbacks keep the view's pointer and a copy of the name, not the category,
            // which belongs to this render alone. The model's fold state is asked for again at
            // each render.
            auto* section = new CategorySection(
                category.name, [this, name = category.name] { model_->toggleCategory(name); },
                [this](const OptionLine& line) -> QWidget* {
                    return line.option ? optionRow(*line.option, line.selected) : caption(line.group);
                });
            set(*section, category);
            return section;
        },
        set);
}

// Makes a row for one fixed state, with the detail beneath the button when the option is chosen.
// The row has no way to change later: choosing or dropping the option changes its key, and the
// section asks for a new row.
QWidget* StudyOptionPickerView::optionRow(const OnboardingStudyOption& option, bool selected)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* button = new OnboardingChoiceCard({.fill = C::surface(),
                                            .selectedFill = C::accentTint(),
                                            .stroke = std::nullopt,
                                            .selectedStroke = C::tint().opacity(0.6),
                                            .radius = 14,
                                            .padding = 12,
                                            .minimumHeight = 56});
    button->setObjectName(QStringLiteral("onboarding.studyOptions.option.") + option.id);
    button->setText(option.title);
    // Both values are put in with a single arg call, which fills them in one pass, so a "%2"
    // inside a title would stay as it is. "Anatomy" with the code "A1" reads "Anatomy (A1)".
    button->setAccessibleName(onboardingText("%1 (%2)").arg(option.title, option.code));
    // The tick and the tint are only drawn, so the state is also given in words for assistive
    // tools.
    button->setAccessibleDescription(selected ? onboardingText("Selected") : onboardingText("Not selected"));
    button->setSelected(selected);
    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(4);
    textColumn->addWidget(onboardingLabel(option.title, TextStyle::subheadline, Weight::semibold, C::textPrimary()));
    textColumn->addWidget(caption(option.code));
    button->contentLayout()->setSpacing(12);
    button->contentLayout()->addWidget(texts, 1);
    // Present whether or not the option is chosen, so the texts keep their width when the tick
    // appears. At 20 by 20, a radius of 10 makes it round.
    auto* check = new Plate(selected ? C::tint() : C::surface(), selected ? C::tint() : C::border(), 10);
    check->setFixedSize(20, 20);
    if (selected) {
        auto* mark = new QVBoxLayout(check);
        mark->setContentsMargins(0, 0, 0, 0);
        mark->addWidget(new SymbolView(QStringLiteral("checkmark"), onboardingFont(TextStyle::caption2, Weight::bold), C::onAccent()), 0,
                        Qt::AlignCenter);
    }
    button->contentLayout()->addWidget(check);
    // The option is copied, as the reference passed in need not last until a click. The selection
    // is read at the click, not when the row was made, so choices made in between are kept.
    connect(button, &QAbstractButton::clicked, this, [this, option] {
        selection_.set(OnboardingStudySelection::toggled(option, selection_.get()));
        // The choice goes to the binding and not through the model, so the redraw is asked for
        // here.
        refresh();
    });
    column->addWidget(button);

    if (selected) {
        auto* detail = new Plate(C::surfaceMuted(), std::nullopt, 12, C::tint());
        detail->setObjectName(QStringLiteral("onboarding.studyOptions.detail.") + option.id);
        auto* lines = new QVBoxLayout(detail);
        // The left margin is 2 more than the others to make up for the bar: 14 less the bar's 2
        // leaves the same 12 beside the text.
        lines->setContentsMargins(14, 12, 12, 12);
        lines->setSpacing(8);
        if (option.examOnly == true) {
            // Exam options are Japanese national exams; their notes are written in Japanese.
            auto* first = caption(QStringLiteral("本試験の過去問（厚生労働省公開）と sorvel 作成の模擬試験を、本番と同じ時間配分で受験できます。"),
                                  C::textPrimary());
            auto* second = caption(QStringLiteral("医師・看護師のどちらか一方のみ選べます。"));
            for (ThemedText* note : {first, second}) {
                // Set on the notes themselves, as the widgets around them keep the locale of the
                // app.
                note->setLocale(QLocale(QLocale::Japanese));
                note->setObjectName(QStringLiteral("onboarding.studyOptions.examNote"));
                lines->addWidget(note);
            }
        } else {
            // The names follow in the option's own order. An option without documents shows the
            // heading alone.
            lines->addWidget(caption(onboardingText("Covers these documents")));
            for (const OnboardingStudyOption::Document& document : option.documents) {
                auto* line = new QHBoxLayout;
                line->setSpacing(6);
                // Aligned to the top, so the symbol stays beside the first line when a long name
                // wraps.
                line->addWidget(new SymbolView(QStringLiteral("doc.text"), onboardingFont(TextStyle::caption), C::textPrimary()), 0, Qt::AlignTop);
                line->addWidget(caption(document.name, C::textPrimary()), 1);
                lines->addLayout(line);
            }
        }
        auto* indent = new QHBoxLayout;
        indent->setContentsMargins(4, 0, 0, 0);
        indent->addWidget(detail);
        column->addLayout(indent);
    }
    // Returned without a parent, for the list that asked for it to place.
    return row;
}

} // namespace sorvel

#include "moc_StudyOptionPickerView.cpp"
