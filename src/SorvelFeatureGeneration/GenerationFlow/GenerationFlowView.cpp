/*
 * Shows the sheet in which a learner picks a source and options for flashcards, a quiz or a study
 * guide and starts the generation. The widgets are built once in the constructor and kept in
 * `Parts`; from then on the view model holds the choices, user edits go to it through `setter` and
 * `bound`, and its `changed` signal brings them back through `modelChanged` and `render`. `state`
 * picks the page, `refreshForm` fills the form, and `refreshLive` sets the notices and the submit
 * button. Loading waits for the first show. The sync helpers write to a widget without echoing
 * into the model, which a new control has to keep up. Controls the session's repository refuses
 * are disabled at build time and stay so.
 */
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationRecipe.h"
#include "SorvelFeatureGeneration/GenerationFlow/RecipeChoiceMenu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using VM = GenerationFlowViewModel;
using Row = GenerationRecipe::Row;

// Looks the string up in the "Generation" translation context, so the sheet's strings share one
// context. An untranslated string comes back as its source text.
QString text(const char* source, const char* comment = nullptr)
{
    return QCoreApplication::translate("Generation", source, comment);
}

// Returns a function rather than a font: `T::font` runs when the label asks for it, so the result
// can follow a later text size. `style` and `weight` are captured by value because the caller's
// arguments are gone by then.
ThemedText::FontSource typeface(T::TextStyle style, T::Weight weight = T::Weight::regular)
{
    return [style, weight] { return T::font(style, T::Design::default_, weight); };
}

ThemedText::FontSource footnote()
{
    return [] { return T::footnote().font(); };
}

double scale() { return textScale(ThemeEnvironment::shared().textSize()); }

// Rounds to whole pixels after scaling. With a scale of 1.5, a base of 128 gives 192. Pass the
// unscaled base each time; feeding a result back in would scale it twice.
int scaled(int base) { return qRound(base * scale()); }

// A row's label (with an optional second line) and its value: side by side, or stacked at the
// accessibility text sizes, laid out again in place when the text size changes.
class RecipeRowLabel : public QWidget {
public:
    // `value` is taken into this row's layout and so becomes its child. `hasDetail` decides for
    // good whether a second line exists. `relayout` has to come last, since it sets the alignment
    // of `value_`, which works only once the widget is in the layout.
    RecipeRowLabel(const QString& label, bool hasDetail, QWidget* value) : value_(value)
    {
        layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        // At the row's middle, as the value beside it is.
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addStretch(1);
        texts->addWidget(new ThemedText(label, typeface(T::TextStyle::body, T::Weight::semibold), C::textPrimary()));
        if (hasDetail) {
            detail_ = new ThemedText(QString(), footnote(), C::textSecondary());
            texts->addWidget(detail_);
        }
        texts->addStretch(1);
        layout_->addLayout(texts, 1);
        layout_->addWidget(value);
        applyRecipeRowStyle(this);
        relayout();
    }

    // Does nothing on a row built without a detail line, so callers need not know which kind they
    // hold.
    void setDetail(const QString& detail)
    {
        if (detail_)
            detail_->setText(detail);
    }

    // Switches the one layout between its two directions instead of rebuilding it, so the value
    // widget keeps its focus and contents. Stacked, the texts lose their stretch and the value
    // moves to the left edge with a gap of 4; side by side, the texts take the spare width and
    // push the value right with a gap of 12.
    void relayout()
    {
        const bool stacked = ThemeEnvironment::shared().isAccessibilitySize();
        layout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        layout_->setSpacing(stacked ? 4 : 12);
        layout_->setStretch(0, stacked ? 0 : 1);
        layout_->setAlignment(value_, stacked ? Qt::AlignLeft : Qt::AlignRight | Qt::AlignVCenter);
    }

private:
    QBoxLayout* layout_;
    QWidget* value_;
    ThemedText* detail_ = nullptr;
};

// The value of a menu row: its text on one line and the up-down chevron, in the secondary colour.
struct Chip {
    // The widget to place in a row. `value` below is a label inside it and lives as long as it
    // does.
    QWidget* box;
    ThemedText* value;
};

// The box is made without a parent, so the caller has to hand it to a layout or a containing
// widget that will own it.
Chip chip()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new ThemedText(QString(), typeface(T::TextStyle::body, T::Weight::semibold), C::textSecondary());
    // A wrapped value would make the row taller whenever a longer option is chosen.
    label->setWrap(false);
    label->setObjectName(QStringLiteral("value"));
    row->addWidget(label);
    row->addWidget(new SymbolView(QStringLiteral("chevron.up.chevron.down"), typeface(T::TextStyle::footnote, T::Weight::semibold),
                                  C::textSecondary()));
    return {box, label};
}

// A one-of-many row: the menu behind the whole row, the label that shows its value.
struct MenuRow {
    // The three pointers do not own anything; the widgets belong to the widget tree. They stay
    // null for rows the current tool does not build, so quiz rows may be touched only under a quiz
    // check.
    RecipeChoiceMenu* menu = nullptr;
    RecipeRowLabel* label = nullptr;
    ThemedText* value = nullptr;

    // Changes the widgets pointed at, not the struct, hence const. Without `detail` the second
    // line keeps its last text and the spoken description is the value alone; with it, a value "A"
    // and a detail "B" are described as "A, B".
    void show(const QString& shown, const std::optional<QString>& detail = std::nullopt) const
    {
        value->setText(shown);
        if (label && detail)
            label->setDetail(*detail);
        menu->setAccessibleDescription(detail ? shown + QStringLiteral(", ") + *detail : shown);
    }
};

// The menu's options come with the first values the view sets (`setOptions`).
MenuRow menuRow(const QString& name, const QString& label, bool hasDetail)
{
    const Chip value = chip();
    auto* row = new RecipeRowLabel(label, hasDetail, value.box);
    auto* menu = new RecipeChoiceMenu({}, {[] { return -1; }, [](const int&) {}}, row);
    menu->setObjectName(name);
    menu->setAccessibleName(label);
    return {menu, row, value.value};
}

// Returns an unparented line edit; callers pass it through `sorvelFieldStyle` and lay out the
// widget that returns. The accessible name is needed because the visible label is a separate
// widget.
QLineEdit* field(const QString& placeholder, const QString& name, const QString& accessible)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    edit->setFont(T::font(T::TextStyle::body, T::Design::default_, T::Weight::semibold));
    return edit;
}

// Sets what the model holds on a field the learner types into only when it differs, so the
// cursor and the selection of what is being typed stay.
void syncText(QLineEdit* edit, const QString& value)
{
    // `setText` moves the cursor to the end even for equal text, which would disturb typing in the
    // middle of a word. It also emits `textChanged` but not `textEdited`; the fields are connected
    // to `textEdited`, so a value written here does not return to the model.
    if (edit->text() != value)
        edit->setText(value);
}

// A switch row's control, as wide as its row: its title at the leading edge, the switch at the
// trailing one, and a click anywhere on it flips the switch. The title is drawn off while it is.
class SwitchRowBox final : public QCheckBox {
public:
    // The font is set here and again on each theme change, because a font set on a widget is a
    // fixed copy. `updateGeometry` then tells the layout that the size hint, which is measured
    // from that font, has changed.
    explicit SwitchRowBox(const QString& title) : QCheckBox(title)
    {
        setFont(T::font(T::TextStyle::body, T::Design::default_, T::Weight::semibold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        onThemeChange(this, [this] {
            setFont(T::font(T::TextStyle::body, T::Design::default_, T::Weight::semibold));
            updateGeometry();
            update();
        });
    }

    // Room for the full title, the gap and the indicator, as tall as the taller of the two. A
    // title 100 wide and 18 high with an indicator of 40 by 24 gives 152 by 24.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const QSize indicator = indicatorSize();
        return {metrics.horizontalAdvance(text()) + spacing + indicator.width(), std::max(metrics.height(), indicator.height())};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A plain check box answers only to clicks on its indicator and label; the empty stretch
    // between the title and the switch has to count too.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    // Draws the title by hand and leaves only the indicator to the style, since the stock check
    // box puts the indicator first. At a width of 300 with an indicator 40 wide, left to right
    // gives the switch x 260 and the title 0 to 248; right to left gives the switch x 0 and the
    // title a start of 52, again 248 wide.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QSize indicator = indicatorSize();
        const bool leftToRight = layoutDirection() == Qt::LeftToRight;
        const QRect box(leftToRight ? width() - indicator.width() : 0, (height() - indicator.height()) / 2, indicator.width(),
                        indicator.height());
        // `QRect::right()` is the last pixel inside the rectangle, one less than left plus width,
        // hence the `+ 1` in the mirrored case.
        const QRect title = leftToRight ? QRect(0, 0, box.left() - spacing, height())
                                        : QRect(box.right() + 1 + spacing, 0, width() - box.width() - spacing, height());
        // The saved state keeps the title's opacity, pen and font from reaching the indicator. The
        // style already learns from the option whether the control is enabled, so leaving the
        // opacity on would dim the switch a second time.
        painter.save();
        if (!isEnabled())
            painter.setOpacity(Theme::Controls::disabledOpacity);
        painter.setPen(C::textPrimary().current());
        painter.setFont(font());
        // `visualAlignment` turns the leading alignment into a right one for right-to-left
        // layouts. The title is shortened with an ellipsis when the row is narrower than the size
        // hint.
        painter.drawText(title, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)),
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, title.width()));
        painter.restore();
        // `initStyleOption` set the rectangle to the whole widget; the primitive fills what it is
        // given, so it has to be narrowed to the switch.
        option.rect = box;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    }

private:
    static constexpr int spacing = 12;

    QSize indicatorSize() const
    {
        return {style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)};
    }
};

// Calls `set` on every change of the checked state, whoever makes it. Code that copies the model
// into the box therefore has to go through `syncChecked`. The box is also the connection's
// context, so the stored function goes away with it.
QCheckBox* toggle(const QString& title, const QString& name, std::function<void(bool)> set)
{
    auto* box = new SwitchRowBox(title);
    box->setObjectName(name);
    QObject::connect(box, &QCheckBox::toggled, box, [set = std::move(set)](bool value) { set(value); });
    return box;
}

// Gives a bare control the inner spacing of the other recipe rows. The stretch of 1 lets a switch
// fill the width, which its click area depends on.
QWidget* padded(QWidget* content)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(content, 1);
    applyRecipeRowStyle(row);
    return row;
}

// With signals blocked, `toggled` is not emitted, so showing the model's value does not call the
// model's setter and start another `changed` round. The box still repaints.
void syncChecked(QAbstractButton* box, bool on)
{
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}


// Keeps `model`'s setter alive only while the model is.
template <class Value, class Set>
std::function<void(const Value&)> setter(const QPointer<GenerationFlowViewModel>& model, Set set)
{
    // The `QPointer` is copied into the function and turns null when the model is destroyed, so a
    // late signal from a widget is dropped. `set` is a member function pointer, called through
    // `->*`.
    return [model, set](const Value& value) {
        if (model)
            (model.data()->*set)(value);
    };
}

// Pairs a getter with the matching `setter`. Once the model is gone the getter answers `fallback`,
// so a control that still refreshes gets a valid choice. The `Value(...)` conversion lets a getter
// that returns a reference or a convertible type share one result type with the fallback.
template <class Value, class Get, class Set>
Binding<Value> bound(const QPointer<GenerationFlowViewModel>& model, Get get, Set set, Value fallback)
{
    return {[model, get, fallback] { return model ? Value((model.data()->*get)()) : fallback; }, setter<Value>(model, set)};
}

} // namespace

// Every widget the view sets values on, each made once with its page.
struct GenerationFlowView::Parts {
    // The sheet's own bar: Cancel and the title, unless a peek sheet already gives both.
    QWidget* bar = nullptr;
    ThemedText* title = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* loading = nullptr;
    QWidget* failure = nullptr;
    ThemedText* loadError = nullptr;
    QWidget* noSource = nullptr;
    ThemedText* noSourceHeading = nullptr;
    ThemedText* noSourceBody = nullptr;
    QWidget* form = nullptr;

    // Built only for a quiz, like `importNote`, the count rows, format, correct, difficulty and
    // reveal; null or empty for the other tools.
    SorvelSegmentedControl* action = nullptr;
    QScrollArea* scroll = nullptr;
    ThemedText* sourceLine = nullptr;
    MenuRow source;
    // The count as a menu, or (a custom count) a field beside a compact menu.
    MenuRow count;
    // This row and `count` stand for the same recipe row, and at most one of them is visible:
    // `count` for a preset number, this one while the choice is custom.
    RecipeRowLabel* customCount = nullptr;
    QLineEdit* countField = nullptr;
    RecipeChoiceMenu* compactCount = nullptr;
    ThemedText* compactCountValue = nullptr;
    MenuRow format;
    MenuRow correct;
    MenuRow scope;
    // The row in which page numbers are typed; `pages` without the underscore is the stack of
    // sheet pages.
    RecipeRowLabel* pages_ = nullptr;
    QLineEdit* pagesField = nullptr;
    RecipeRowLabel* concept_ = nullptr;
    QLineEdit* conceptField = nullptr;
    // Takes the place of `section` while the chapters load; the two are not shown together.
    RecipeRowLabel* sectionLoading = nullptr;
    MenuRow section;
    MenuRow difficulty;
    MenuRow reveal;
    ThemedText* importNote = nullptr;
    ThemedText* scopeNotice = nullptr;
    ThemedText* priorImport = nullptr;
    ThemedText* errorLine = nullptr;

    QWidget* customize = nullptr;
    SorvelButton* customizeToggle = nullptr;
    SymbolView* chevron = nullptr;
    QWidget* customizeBody = nullptr;
    QPlainTextEdit* instructions = nullptr;
    MenuRow cognitiveFocus;
    // The switches and the group size below exist only for the tool they belong to, so
    // `refreshCustomize` picks them by tool before touching them.
    QCheckBox* grouped = nullptr;
    QWidget* groupSizeRow = nullptr;
    QSpinBox* groupSize = nullptr;
    QCheckBox* copyVerbatim = nullptr;
    QCheckBox* keywords = nullptr;
    QCheckBox* biteSize = nullptr;
    QCheckBox* studyGuideCopyVerbatim = nullptr;

    QWidget* strengthCaption = nullptr;
    SorvelSegmentedControl* strength = nullptr;
    SorvelButton* submit = nullptr;

    // Null unless the repository refuses the strength option, so test it before use. The same
    // holds for `importRefusal`.
    ThemedText* strengthRefusal = nullptr;
    // Why the session imports no questions, shown while "Import existing" is chosen.
    ThemedText* importRefusal = nullptr;

    // Widths given at the default text size, scaled with it.
    QList<std::pair<QWidget*, int>> scaledWidths;
    // The rows `applyTextSize` lays out again. A new `RecipeRowLabel` has to be added here, or it
    // keeps its old direction when the text size crosses into the accessibility sizes.
    QList<RecipeRowLabel*> rows;
    // Turned off for good: the session makes the same whatever they say.
    QSet<const QWidget*> refused;
};

// Disables each control whose option the repository refuses and returns the reasons, each sentence
// once. The quiz's grouping switch and group size both ask about `grouping`, so a refusal turns
// off two controls but yields one sentence. Without a repository nothing is disabled and the list
// is empty. The controls have to exist already, so this is called after their rows are built.
QStringList GenerationFlowView::refuseUnfollowed(const QList<std::pair<QWidget*, GenerationOption>>& controls)
{
    QStringList why;
    const auto& generation = viewModel_->inputs().dependencies.generationRepository;
    if (!generation)
        return why;
    for (const auto& [control, option] : controls)
        if (const std::optional<QString> sentence = generation->optionRefusal(option)) {
            control->setEnabled(false);
            // Remembered because a disabled state alone does not last: `refreshCustomize` works
            // out the enabled state of the bite-size switch anew each time and looks here first.
            parts_->refused.insert(control);
            if (!why.contains(*sentence))
                why << *sentence;
        }
    return why;
}

namespace {

// Said under the options it is about, before anything is made, as the instructions' refusal is.
ThemedText* refusalNote(const QStringList& why, const QString& name)
{
    // Null tells the caller to add no widget, which avoids an empty line and its spacing in the
    // layout.
    if (why.isEmpty())
        return nullptr;
    auto* note = new ThemedText(why.join(QLatin1Char(' ')), footnote(), C::textSecondary());
    note->setObjectName(name);
    return note;
}

} // namespace

// The order matters. `buildPages` has to come before `applyTextSize` and `render`, which
// dereference the widgets it makes, and the signal is connected after it so that `modelChanged`
// cannot meet half-built parts. Nothing is loaded here; that waits for `showEvent`.
GenerationFlowView::GenerationFlowView(GenerationFlowViewModel* viewModel, Options options, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), options_(std::move(options)), parts_(std::make_unique<Parts>())
{
    // From here the view owns the model, and the model is destroyed with it. Callers must not
    // delete it or keep using it after the view is gone.
    viewModel_->setParent(this);
    setObjectName(QStringLiteral("generation.flow"));
    UnsavedWork::ofTypingIn(this);
    sorvelScreenStyle(this);
    setMinimumSize(480, 420);
    buildPages();
    applyTextSize();
    connect(viewModel_, &GenerationFlowViewModel::changed, this, &GenerationFlowView::modelChanged);
    onThemeChange(this, [this] {
        applyTextSize();
        render();
    });
    render();
}

// The model is a child and is deleted only after this body, by the base class, so it can still be
// called. A section load is stopped here for a view destroyed without passing through `dismiss`.
GenerationFlowView::~GenerationFlowView() { viewModel_->cancelChapterLoad(); }

// The tests run in order. Loading and failure count only while no files are held, so a reload or a
// later error leaves a usable form on screen, where the error shows as a line instead. Files that
// are there but not eligible lead to the no-source page, as does an empty list without an error.
GenerationFlowView::State GenerationFlowView::state() const
{
    if (viewModel_->isLoadingFiles() && viewModel_->files().isEmpty())
        return State::loading;
    if (viewModel_->files().isEmpty() && viewModel_->errorMessage())
        return State::loadFailure;
    if (viewModel_->eligibleFiles().isEmpty())
        return State::noSource;
    return State::form;
}

QString GenerationFlowView::actionTitle() const
{
    return generationActionTitle(options_.tool, viewModel_->importQuestions());
}

QString GenerationFlowView::sheetTitle() const { return generationSheetTitle(options_.tool); }

// The quiz has more rows and so opens taller. At a scale of 1 that is 620 against 456; at 1.5 it
// is 930 against 684. `eventFilter` uses the same number as the line between small and large.
int GenerationFlowView::openingHeight() const { return scaled(options_.tool == Tool::quiz ? 620 : 456); }

// `chosenLarge_` is empty until the learner resizes the window or opens the options. Until then
// the accessibility text sizes decide; afterwards the choice wins, even if it was for the small
// size.
bool GenerationFlowView::wantsLarge() const
{
    return chosenLarge_.value_or(ThemeEnvironment::shared().isAccessibilitySize());
}

QSize GenerationFlowView::sizeHint() const { return QSize(560, openingHeight()); }

// Qt sends a show event each time the sheet reappears, and the work below is for the first one
// only. It waits until now because `window()` gives the real top-level window only once the view
// has been placed in it.
void GenerationFlowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    // Set before the load, because `modelChanged` starts section and import-count loads only when
    // this is true, and `loadFiles` may emit `changed` before it returns.
    started_ = true;
    // The filter watches the surrounding window. When the view is itself the window, none is
    // installed and resizes do not set the size choice.
    if (QWidget* top = window(); top != this) {
        sizingWindow_ = top;
        top->installEventFilter(this);
    }
    applySize();
    viewModel_->loadFiles();
    // Renders and starts the dependent loads even if `loadFiles` found nothing to report.
    modelChanged();
}

bool GenerationFlowView::eventFilter(QObject* watched, QEvent* event)
{
    // A resize the learner makes is the size choice.
    if (watched == sizingWindow_ && event->type() == QEvent::Resize && event->spontaneous()) {
        // `spontaneous()` is true for events from the window system, which sets a dragged window
        // edge apart from a resize sent by the program. The first resize has no valid old size and
        // is not a choice. For a quiz at scale 1, dragging to 700 records large and to 600 records
        // small.
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->oldSize().isValid())
            chosenLarge_ = resize->size().height() > openingHeight();
    }
    // The event is only observed; passing it on lets the window handle its own resize.
    return QWidget::eventFilter(watched, event);
}

// A peek sheet brings its own title and cancel control, so the render hides this view's bar.
// Clearing it with null brings the bar back.
void GenerationFlowView::setPeekSheet(SorvelPeekSheet* peek)
{
    peek_ = peek;
    render();
}

// Has three cases: a peek sheet is asked to grow and never to shrink, a view inside a sheet host
// or without a window of its own is left alone, and a separate window is resized.
void GenerationFlowView::applySize()
{
    if (peek_) {
        // A peek sheet's resting height is the presenter's; the sheet only ever asks it to grow.
        if (wantsLarge())
            peek_->requestDetent(SorvelPeekSheet::Detent::large);
        return;
    }
    // Over the learner's window the sheet's host sizes it: only a window of its own is resized.
    QWidget* top = window();
    if (top == this || !top->isWindow() || SorvelSheetHost::containing(this))
        return;
    int height = openingHeight();
    if (wantsLarge()) {
        const QScreen* screen = top->screen();
        // Large means 90 percent of the free screen height, but never below the opening height:
        // 1000 free pixels give 900. Without a screen it is the opening height plus 200, which is
        // 820 for a quiz at scale 1.
        height = std::max(height, screen ? int(screen->availableGeometry().height() * 0.9) : height + 200);
    }
    top->resize(std::max(top->width(), 560), height);
}

// Runs at construction and after every theme change. `scaledWidths` holds the unscaled bases, so
// repeated calls give the same widths and do not add up.
void GenerationFlowView::applyTextSize()
{
    for (const auto& [widget, width] : std::as_const(parts_->scaledWidths))
        widget->setMaximumWidth(scaled(width));
    parts_->strength->setFixedWidth(scaled(128));
    for (RecipeRowLabel* row : std::as_const(parts_->rows))
        row->relayout();
}

// The single entry for changes in the model. It starts the loads that depend on the new values,
// closes the sheet after a successful submission, and otherwise renders.
void GenerationFlowView::modelChanged()
{
    // Filling the widgets can make the model emit `changed` again. Rendering from inside a render
    // would work on half-set widgets, so the request is only noted, and the loop in `render` makes
    // another pass.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    // Section loads follow their key: a new key starts one and cancels the old.
    if (started_ && state() == State::form) {
        // `chapterKey_` is an optional around an optional: the outer one is empty until the first
        // load, the inner one is the model's key, which may itself be absent. An absent key is
        // therefore still recorded, and leads to one call instead of one on every change.
        const std::optional<QString> key = viewModel_->chapterLoadKey();
        if (!chapterKey_ || *chapterKey_ != key) {
            // Stored before the load, so a `changed` emitted from inside `loadChapters` finds the
            // key already equal and does not start the load again.
            chapterKey_ = key;
            viewModel_->loadChapters();
        }
    }
    if (started_ && options_.tool == Tool::quiz && importKey_ != viewModel_->importQuestions()) {
        // Remembers the last seen mode, so the counts load once on each switch to importing and
        // not on every change. Going from importing to new and back loads them again; a start in
        // "Generate new" only records the mode.
        importKey_ = viewModel_->importQuestions();
        if (*importKey_)
            viewModel_->loadImportedQuestionCounts();
    }
    if (awaitingOutcome_ && !viewModel_->isSubmitting()) {
        // Cleared first, so one submission is judged once and a later `changed` cannot close the
        // sheet. Only a success message without an error closes it; on an error the code goes on
        // to `render`, which shows the error line with the learner's choices intact.
        awaitingOutcome_ = false;
        if (!viewModel_->errorMessage() && viewModel_->successMessage()) {
            dismiss();
            return;
        }
    }
    render();
}

// Brings every widget into line with the model and can be called at any time. A change that
// arrives during a pass sets `renderAgain_`, and the pass is repeated with the state read afresh
// until one ends without a new change. A control whose refresh always changed the model would keep
// this loop running.
void GenerationFlowView::render()
{
    rendering_ = true;
    do {
        renderAgain_ = false;
        Parts& p = *parts_;
        p.bar->setVisible(!peek_);
        p.title->setText(sheetTitle());
        QWidget* page = p.form;
        switch (state()) {
        case State::loading:
            page = p.loading;
            break;
        case State::loadFailure:
            page = p.failure;
            p.loadError->setText(viewModel_->errorMessage().value_or(QString()));
            break;
        case State::noSource: {
            page = p.noSource;
            const bool processing = viewModel_->hasProcessingUpload();
            p.noSourceHeading->setText(processing ? text("Your upload is still processing")
                                                  : text("Take me to documents to upload a PDF or doc"));
            p.noSourceBody->setText(processing ? text("It will appear in Documents shortly — generation is already running.")
                                               : text("Upload a PDF or document in Documents to get started."));
            break;
        }
        case State::form:
            refreshForm();
            break;
        }
        // Called after the switch, so the page's texts and rows are already set when it comes into
        // view.
        KeyboardConventions::showPage(p.pages, page);
        // Runs for the other pages as well, so the form's notices and submit button are current
        // whichever page is on top.
        refreshLive();
    } while (renderAgain_);
    rendering_ = false;
}

// Fills the form's rows from the model. `GenerationRecipe` decides which rows apply and what they
// say; this code only shows, hides and sets them. Hidden rows are mostly given their values too,
// so they are right when they appear.
void GenerationFlowView::refreshForm()
{
    Parts& p = *parts_;
    const GenerationRecipe recipe{*viewModel_, options_.tool};
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    const bool importing = options_.tool == Tool::quiz && viewModel_->importQuestions();
    if (p.action)
        p.action->refresh();

    // One possible source is shown as a plain line and a choice as a menu, as the recipe decides.
    // Both widgets carry the same object name, and exactly one of them is visible.
    const bool picker = recipe.showsSourcePicker();
    p.sourceLine->setVisible(!picker);
    p.sourceLine->setText(recipe.sourceTitle());
    p.source.menu->setVisible(picker);
    if (picker) {
        const QList<SetFile> eligible = viewModel_->eligibleFiles();
        QList<QString> ids;
        for (const SetFile& file : eligible)
            ids << file.id;
        // The list is captured by copy because the menu keeps this function and calls it after
        // `refreshForm` has returned. An id that is no longer in the list gives no file, and the
        // callers below then give an empty title or no note.
        auto fileOf = [eligible](const QString& id) -> std::optional<SetFile> {
            for (const SetFile& file : eligible)
                if (file.id == id)
                    return file;
            return std::nullopt;
        };
        // The options are set on each refresh since the eligible files can change. The model calls
        // its selection a hash, while the menu offers `SetFile::id`; the two are used as the same
        // value here.
        p.source.menu->setOptions<QString>(
            ids,
            {[model] { return model ? model->selectedFileHash().value_or(QString()) : QString(); },
             setter<QString>(model, &VM::setSelectedFileHash)},
            [fileOf](const QString& id) {
                const auto file = fileOf(id);
                return file ? file->fileName : QString();
            },
            [fileOf, model](const QString& id) -> std::optional<QString> {
                const auto file = fileOf(id);
                return file && model ? model->fileNote(*file) : std::nullopt;
            });
        p.source.show(recipe.sourceTitle());
    }

    const QList<Row> rows = recipe.rows();
    const auto shows = [&rows](Row row) { return rows.contains(row); };
    if (options_.tool == Tool::quiz) {
        // A custom count swaps the plain menu for the row with the number field. Both are given
        // the current value either way, and the compact menu beside the field is how the learner
        // gets back to a preset number.
        const bool custom = viewModel_->quizQuestionCountChoice().isCustom();
        const QString count = recipe.value(Row::count);
        p.count.menu->setVisible(shows(Row::count) && !custom);
        p.customCount->setVisible(shows(Row::count) && custom);
        p.count.show(count);
        p.count.menu->refresh();
        p.compactCountValue->setText(count);
        p.compactCount->setAccessibleDescription(count);
        p.compactCount->refresh();
        syncText(p.countField, viewModel_->quizCustomQuestionCountText());
        // The pairs hold pointers so that the rows are not copied. The options of these three
        // menus are fixed when the form is built, so `refresh` is enough here.
        for (const auto& [row, shown] : {std::pair(Row::format, &p.format), std::pair(Row::correct, &p.correct),
                                         std::pair(Row::reveal, &p.reveal)}) {
            shown->menu->setVisible(shows(row));
            shown->show(recipe.value(row));
            shown->menu->refresh();
        }
        p.difficulty.menu->setVisible(shows(Row::difficulty));
        p.difficulty.show(recipe.value(Row::difficulty), recipe.difficultyNote());
        p.difficulty.menu->refresh();
    }
    p.scope.menu->setVisible(shows(Row::scope));
    // Unlike the fixed quiz menus, the scopes on offer come from the model and can change, so the
    // options are replaced on every pass.
    p.scope.menu->setOptions<VM::ScopeChoice>(viewModel_->availableScopeChoices(),
                                              bound(model, &VM::scopeChoice, &VM::setScopeChoice, VM::ScopeChoice::whole),
                                              [](const VM::ScopeChoice& v) { return VM::title(v); });
    p.scope.show(recipe.value(Row::scope));
    p.pages_->setVisible(shows(Row::pages));
    syncText(p.pagesField, viewModel_->pageSelectionText());
    p.concept_->setVisible(shows(Row::concept_));
    syncText(p.conceptField, viewModel_->semanticQuery());

    // The spinner row and the menu row share one recipe row: while the chapters load only the
    // first is visible, afterwards only the second, and neither when the recipe has no section
    // row.
    const bool loadingSections = viewModel_->isLoadingChapters();
    p.sectionLoading->setVisible(shows(Row::section) && loadingSections);
    p.section.menu->setVisible(shows(Row::section) && !loadingSections);
    QList<QString> ids;
    for (const PdfChapter& chapter : viewModel_->chapters())
        ids << chapter.id;
    // The title function keeps its own copy of the chapters, so it can still name a section when
    // the menu opens after the model's list has been replaced.
    p.section.menu->setOptions<QString>(
        ids,
        {[model] { return model ? model->selectedChapterId().value_or(QString()) : QString(); },
         setter<QString>(model, &VM::setSelectedChapterId)},
        [chapters = viewModel_->chapters()](const QString& id) {
            for (const PdfChapter& chapter : chapters)
                if (chapter.id == id)
                    return VM::rangeLabel(chapter);
            return QString();
        });
    p.section.show(recipe.value(Row::section));

    if (p.importNote)
        p.importNote->setVisible(importing);
    // An import keeps the questions as they are, so the options that shape new ones, and the
    // strength below, are hidden rather than disabled.
    p.customize->setVisible(!importing);
    refreshCustomize();
    p.strengthCaption->setVisible(!importing);
    p.strength->setVisible(!importing);
    if (p.strengthRefusal)
        p.strengthRefusal->setVisible(!importing);
    p.strength->refresh();
}

void GenerationFlowView::refreshCustomize()
{
    Parts& p = *parts_;
    p.chevron->setSymbol(expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    p.customizeToggle->setAccessibleDescription(expanded_ ? text("Expanded") : text("Collapsed"));
    p.customizeBody->setVisible(expanded_);
    // `setPlainText` would reset the cursor and the undo history, so equal text is left alone.
    // Blocking the signals keeps `textChanged` from sending the text back to the model, as that
    // signal, unlike a line edit's `textEdited`, also fires for changes made by code.
    if (p.instructions->toPlainText() != viewModel_->promptInjection()) {
        const QSignalBlocker quiet(p.instructions);
        p.instructions->setPlainText(viewModel_->promptInjection());
    }
    switch (options_.tool) {
    case Tool::quiz:
        p.cognitiveFocus.show(VM::title(viewModel_->quizCognitivePreset()));
        p.cognitiveFocus.menu->refresh();
        syncChecked(p.grouped, viewModel_->quizGrouped());
        p.groupSizeRow->setVisible(viewModel_->quizGrouped());
        // Written only when it differs, and with signals blocked, since `valueChanged` is
        // connected to the model's setter and fires for changes made by code as well.
        if (p.groupSize->value() != viewModel_->quizTargetGroupSize()) {
            const QSignalBlocker quiet(p.groupSize);
            p.groupSize->setValue(viewModel_->quizTargetGroupSize());
        }
        break;
    case Tool::flashcards:
        syncChecked(p.copyVerbatim, viewModel_->flashcardsCopyVerbatim());
        syncChecked(p.keywords, viewModel_->flashcardsUseKeywordGen());
        syncChecked(p.biteSize, viewModel_->flashcardsBiteSize());
        // Copying verbatim rules out rewriting cards to bite size, so the two exclude each other.
        // The test against `refused` keeps this line from enabling a switch that
        // `refuseUnfollowed` turned off for good.
        p.biteSize->setEnabled(!viewModel_->flashcardsCopyVerbatim() && !p.refused.contains(p.biteSize));
        break;
    case Tool::studyGuide:
        syncChecked(p.studyGuideCopyVerbatim, viewModel_->studyGuideCopyVerbatim());
        break;
    }
}

// Sets the parts that can change with each keystroke: the notice lines and the submit button.
void GenerationFlowView::refreshLive()
{
    Parts& p = *parts_;
    const auto notices = GenerationNotices::of(*viewModel_, options_.tool);
    // A missing value hides the line, so it takes no room; the text is cleared with it so that an
    // old message cannot reappear.
    auto show = [](ThemedText* line, const std::optional<QString>& value) {
        line->setVisible(value.has_value());
        line->setText(value.value_or(QString()));
    };
    show(p.scopeNotice, notices.scope);
    // While pages are typed the page hint comes and goes with each key: its line stays, so the rows
    // under it do not move under the pointer.
    const bool typingPages = viewModel_->scopeChoice() == GenerationFlowChoices::ScopeChoice::pages;
    // Reserves the height of one footnote line while pages are typed and gives it back otherwise.
    // The next statement has to come after `show`, which hides the line when there is no notice.
    p.scopeNotice->setMinimumHeight(typingPages ? QFontMetrics(T::footnote().font()).height() : 0);
    if (typingPages)
        p.scopeNotice->setVisible(true);
    show(p.priorImport, notices.priorImport);
    show(p.errorLine, notices.error);
    const bool submitting = viewModel_->isSubmitting();
    // A refusal note exists only if the repository refuses imports. It then blocks the button, but
    // only while "Import existing" is chosen; a new quiz can still be made.
    const bool importRefused = p.importRefusal && viewModel_->importQuestions();
    if (p.importRefusal)
        p.importRefusal->setVisible(importRefused);
    p.submit->setText(submitting ? text("Starting…") : actionTitle());
    p.submit->setEnabled(!submitting && !importRefused && viewModel_->canSubmit());
    p.submit->setAccessibleDescription(GenerationRecipe{*viewModel_, options_.tool}.accessibilitySummary());
}

// Makes the bar and the four pages once and leaves all choices of what to show to `render`.
// `parts_` has pointers to the widgets, while the layouts and the stack own them.
void GenerationFlowView::buildPages()
{
    Parts& p = *parts_;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    p.bar = new QWidget;
    auto* row = new QHBoxLayout(p.bar);
    row->setContentsMargins(12, 10, 12, 6);
    auto* cancel = new SorvelButton(text("Cancel"), SorvelTextButtonStyle{});
    cancel->setObjectName(QStringLiteral("generation.cancel"));
    cancel->setRole(SorvelButton::Role::cancel);
    connect(cancel, &QAbstractButton::clicked, this, [this] { dismiss(); });
    row->addWidget(cancel, 0);
    p.title = new ThemedText(sheetTitle(), typeface(T::TextStyle::headline, T::Weight::semibold), C::textPrimary());
    p.title->setObjectName(QStringLiteral("generation.title"));
    p.title->setAlignment(Qt::AlignCenter);
    row->addWidget(p.title, 1);
    // An empty space as wide as the Cancel button on the other side, so the title is centred in
    // the bar and not in the room left over.
    row->addSpacing(cancel->sizeHint().width());
    column->addWidget(p.bar);

    p.pages = new QStackedWidget;
    column->addWidget(p.pages, 1);

    // Centres a column of items on a named surface. The items are taken over by its layout.
    auto card = [](QList<QWidget*> items) {
        auto* holder = new QWidget;
        auto* outer = new QVBoxLayout(holder);
        outer->setContentsMargins(16, 16, 16, 16);
        auto* surface = new QWidget;
        surface->setObjectName(QStringLiteral("generation.card"));
        auto* inner = new QVBoxLayout(surface);
        inner->setSpacing(10);
        inner->setContentsMargins(16, 16, 16, 16);
        for (QWidget* item : items)
            inner->addWidget(item, 0, Qt::AlignHCenter);
        outer->addStretch(1);
        outer->addWidget(surface);
        outer->addStretch(1);
        return holder;
    };

    p.loading = new QWidget;
    p.loading->setObjectName(QStringLiteral("generation.loading"));
    auto* box = new QVBoxLayout(p.loading);
    box->addStretch(1);
    box->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()), 0, Qt::AlignHCenter);
    auto* label = new ThemedText(text("Loading…"), footnote(), C::textSecondary());
    label->setAlignment(Qt::AlignCenter);
    box->addWidget(label);
    box->addStretch(1);
    p.pages->addWidget(p.loading);

    p.loadError = new ThemedText(QString(), footnote(), C::destructive());
    p.loadError->setObjectName(QStringLiteral("generation.loadError"));
    p.loadError->setAlignment(Qt::AlignCenter);
    auto* retry = new SorvelButton(text("Retry"), SorvelSecondaryButtonStyle{});
    retry->setObjectName(QStringLiteral("generation.retry"));
    // Only asks for the files again; the move to the loading page and onward follows from the
    // model's `changed` signal.
    connect(retry, &QAbstractButton::clicked, this, [this] { viewModel_->loadFiles(); });
    p.failure = card({p.loadError, retry});
    p.pages->addWidget(p.failure);

    p.noSourceHeading = new ThemedText(QString(), typeface(T::TextStyle::subheadline, T::Weight::semibold), C::textPrimary());
    p.noSourceHeading->setObjectName(QStringLiteral("generation.noSource"));
    p.noSourceHeading->setAlignment(Qt::AlignCenter);
    p.noSourceBody = new ThemedText(QString(), footnote(), C::textSecondary());
    p.noSourceBody->setAlignment(Qt::AlignCenter);
    QList<QWidget*> items{static_cast<QWidget*>(p.noSourceHeading), p.noSourceBody};
    // The button is offered only when the opener gave something to call, so the handler below can
    // call it without a check.
    if (options_.onOpenDocuments) {
        auto* open = new SorvelButton(text("Open Documents"), SorvelPrimaryButtonStyle{});
        open->setObjectName(QStringLiteral("generation.openDocuments"));
        connect(open, &QAbstractButton::clicked, this, [this] {
            // Copied before the sheet is dismissed, because dismissing can end this view and
            // `options_` with it. The local copy does not depend on either.
            const auto onOpen = options_.onOpenDocuments;
            dismiss();
            onOpen();
        });
        items << open;
    }
    p.noSource = card(items);
    p.pages->addWidget(p.noSource);

    p.form = buildForm();
    p.pages->addWidget(p.form);
}

// Lays out the form from top to bottom: the quiz's action switch, a scrolling body with the
// recipe, notices and customization, and the action bar. The switch and the bar are outside the
// scroll area, so they stay in sight however long the options get.
QWidget* GenerationFlowView::buildForm()
{
    Parts& p = *parts_;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (options_.tool == Tool::quiz) {
        auto* bar = new QWidget;
        auto* lines = new QVBoxLayout(bar);
        lines->setContentsMargins(16, 12, 16, 0);
        lines->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        lines->addLayout(row);
        const QPointer<GenerationFlowViewModel> model(viewModel_);
        // Writes `importQuestions` to the model. The resulting `changed` signal hides and shows
        // the rest of the form, so this control does not touch other widgets itself.
        p.action = SorvelSegmentedControl::make<bool>(
            {false, true}, [](const bool& importing) { return importing ? text("Import existing") : text("Generate new"); },
            bound(model, &VM::importQuestions, &VM::setImportQuestions, false), SorvelSegmentedControl::Appearance::inset);
        p.action->setObjectName(QStringLiteral("generation.action"));
        p.action->setAccessibleName(text("Quiz action"));
        row->addWidget(p.action);
        // Said as "Import existing" is chosen, before a file or pages are: nothing chosen after it
        // would be imported.
        const auto& generation = viewModel_->inputs().dependencies.generationRepository;
        if (const std::optional<QString> refusal = generation ? generation->importRefusal() : std::nullopt) {
            p.importRefusal = new ThemedText(*refusal, footnote(), C::textSecondary());
            p.importRefusal->setObjectName(QStringLiteral("generation.import.refusal"));
            // Starts hidden since the note is about importing only; `refreshLive` shows it with
            // that choice.
            p.importRefusal->hide();
            lines->addWidget(p.importRefusal);
        }
        column->addWidget(bar);
    }

    p.scroll = new QScrollArea;
    p.scroll->setWidgetResizable(true);
    p.scroll->setFrameShape(QFrame::NoFrame);
    p.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(16, 12, 16, 20);
    stack->setSpacing(20);
    if (options_.headerNote) {
        auto* note = new ThemedText(*options_.headerNote, footnote(), C::textSecondary());
        note->setObjectName(QStringLiteral("generation.headerNote"));
        stack->addWidget(note);
    }
    auto* recipeAndNotices = new QVBoxLayout;
    recipeAndNotices->setSpacing(10);
    recipeAndNotices->addWidget(buildRecipe());
    auto* notices = new QVBoxLayout;
    notices->setSpacing(4);
    p.scopeNotice = new ThemedText(QString(), footnote(), C::textSecondary());
    p.scopeNotice->setObjectName(QStringLiteral("generation.scopeNotice"));
    p.priorImport = new ThemedText(QString(), footnote(), C::textSecondary());
    p.priorImport->setObjectName(QStringLiteral("generation.priorImport"));
    p.errorLine = new ThemedText(QString(), footnote(), C::destructive());
    p.errorLine->setObjectName(QStringLiteral("generation.error"));
    // Hidden from the start so that the empty lines take no room; `refreshLive` decides from then
    // on.
    for (ThemedText* line : {p.scopeNotice, p.priorImport, p.errorLine}) {
        line->hide();
        notices->addWidget(line);
    }
    recipeAndNotices->addLayout(notices);
    stack->addLayout(recipeAndNotices);
    p.customize = buildCustomize();
    stack->addWidget(p.customize);
    stack->addStretch(1);
    p.scroll->setWidget(body);
    column->addWidget(p.scroll, 1);
    column->addWidget(buildActionBar());
    return form;
}

// Builds the rows a recipe for this tool can have. Visibility is not decided here, so a new row
// also needs its line in `refreshForm`, or it stays visible at all times.
QWidget* GenerationFlowView::buildRecipe()
{
    Parts& p = *parts_;
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    p.sourceLine = new ThemedText(QString(), typeface(T::TextStyle::body, T::Weight::semibold), C::textPrimary());
    p.sourceLine->setWrap(false);
    p.sourceLine->setObjectName(QStringLiteral("generation.row.source"));
    p.sourceLine->setAccessibleName(text("File"));
    column->addWidget(p.sourceLine);
    auto* group = new SorvelRowGroup(SorvelRowGroupFill::muted);
    // Records the label for later layout changes and adds the menu, not the label, to the group,
    // since the menu is the outer widget that contains the row.
    const auto add = [&](const MenuRow& row) {
        p.rows << row.label;
        group->addRow(row.menu);
    };
    // The width is kept unscaled for `applyTextSize` and is applied to the styled frame around the
    // edit, not to the edit itself.
    const auto textRow = [&](QLineEdit* edit, int width, const QString& label) {
        QWidget* chrome = sorvelFieldStyle(edit);
        chrome->setMinimumHeight(44);
        p.scaledWidths.append({chrome, width});
        auto* row = new RecipeRowLabel(label, false, chrome);
        p.rows << row;
        return row;
    };
    const auto name = [](Row row) { return GenerationRecipe::identifier(row); };
    const auto label = [](Row row) { return GenerationRecipe::label(row); };

    p.source = menuRow(QStringLiteral("generation.row.source"), text("File"), false);
    add(p.source);

    // The rows in the order every recipe lists them; those a recipe leaves out are hidden.
    if (options_.tool == Tool::quiz) {
        // Used for both count menus, so the full-width one and the compact one offer the same
        // options and write the same choice.
        const auto countOptions = [model](RecipeChoiceMenu* menu) {
            menu->setOptions<VM::QuestionCountChoice>(
                VM::allQuestionCounts(),
                bound(model, &VM::quizQuestionCountChoice, &VM::setQuizQuestionCountChoice, VM::QuestionCountChoice::of(20)),
                [](const VM::QuestionCountChoice& choice) { return VM::title(choice); });
        };
        p.count = menuRow(name(Row::count), label(Row::count), false);
        countOptions(p.count.menu);
        add(p.count);
        p.countField = field(QStringLiteral("30"), QStringLiteral("generation.field.count"), text("Custom question count"));
        connect(p.countField, &QLineEdit::textEdited, this, setter<QString>(model, &VM::setQuizCustomQuestionCountText));
        auto* values = new QWidget;
        auto* pair = new QHBoxLayout(values);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(12);
        QWidget* chrome = sorvelFieldStyle(p.countField);
        chrome->setMinimumHeight(44);
        p.scaledWidths.append({chrome, 80});
        pair->addWidget(chrome);
        const Chip compact = chip();
        compact.box->setMinimumHeight(44);
        p.compactCountValue = compact.value;
        // Wraps only the value and its chevron, not the whole row, because a click on the row's
        // other part has to reach the number field. It takes the same object name as the
        // full-width menu, which it replaces while a custom count is chosen.
        p.compactCount = new RecipeChoiceMenu({}, {[] { return -1; }, [](const int&) {}}, compact.box);
        p.compactCount->setObjectName(name(Row::count));
        p.compactCount->setAccessibleName(label(Row::count));
        countOptions(p.compactCount);
        pair->addWidget(p.compactCount);
        p.customCount = new RecipeRowLabel(label(Row::count), false, values);
        p.rows << p.customCount;
        group->addRow(p.customCount);

        p.format = menuRow(name(Row::format), label(Row::format), false);
        p.format.menu->setOptions<VM::QuizQuestionFormat>(
            {VM::QuizQuestionFormat::shortAnswer, VM::QuizQuestionFormat::mcq},
            bound(model, &VM::quizQuestionFormat, &VM::setQuizQuestionFormat, VM::QuizQuestionFormat::shortAnswer),
            [](const VM::QuizQuestionFormat& v) { return VM::title(v); });
        add(p.format);
        p.correct = menuRow(name(Row::correct), label(Row::correct), false);
        p.correct.menu->setOptions<VM::QuizAnswerMode>(
            {VM::QuizAnswerMode::single, VM::QuizAnswerMode::multiple, VM::QuizAnswerMode::mixed},
            bound(model, &VM::quizAnswerMode, &VM::setQuizAnswerMode, VM::QuizAnswerMode::single),
            [](const VM::QuizAnswerMode& v) { return VM::title(v); });
        add(p.correct);
    }

    p.scope = menuRow(name(Row::scope), label(Row::scope), false);
    add(p.scope);
    // The hint shows the two accepted forms, a range and a single page, separated by a comma.
    p.pagesField = field(text("e.g. 1–5, 9"), name(Row::pages), label(Row::pages));
    connect(p.pagesField, &QLineEdit::textEdited, this, setter<QString>(model, &VM::setPageSelectionText));
    p.pages_ = textRow(p.pagesField, 128, label(Row::pages));
    group->addRow(p.pages_);

    auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary());
    spinner->setAccessibleName(text("Loading sections"));
    // Carries the same object name as the section menu, since it stands in for that row while
    // loading.
    p.sectionLoading = new RecipeRowLabel(label(Row::section), false, spinner);
    p.sectionLoading->setObjectName(name(Row::section));
    p.rows << p.sectionLoading;
    group->addRow(p.sectionLoading);
    p.section = menuRow(name(Row::section), label(Row::section), false);
    add(p.section);

    p.conceptField = field(text("e.g. membrane transport"), name(Row::concept_), label(Row::concept_));
    connect(p.conceptField, &QLineEdit::textEdited, this, setter<QString>(model, &VM::setSemanticQuery));
    p.concept_ = textRow(p.conceptField, 224, label(Row::concept_));
    group->addRow(p.concept_);

    if (options_.tool == Tool::quiz) {
        p.difficulty = menuRow(name(Row::difficulty), label(Row::difficulty), true);
        p.difficulty.menu->setOptions<VM::QuizDifficulty>(
            {VM::QuizDifficulty::supportive, VM::QuizDifficulty::calibrated, VM::QuizDifficulty::stretch},
            bound(model, &VM::quizDifficulty, &VM::setQuizDifficulty, VM::QuizDifficulty::calibrated),
            [](const VM::QuizDifficulty& v) { return VM::title(v); },
            [](const VM::QuizDifficulty& v) -> std::optional<QString> { return VM::note(v); });
        add(p.difficulty);
        p.reveal = menuRow(name(Row::reveal), label(Row::reveal), false);
        p.reveal.menu->setOptions<VM::QuizRevealMode>(
            {VM::QuizRevealMode::afterSubmit, VM::QuizRevealMode::onSelect},
            bound(model, &VM::quizRevealMode, &VM::setQuizRevealMode, VM::QuizRevealMode::afterSubmit),
            [](const VM::QuizRevealMode& v) { return VM::title(v); },
            [](const VM::QuizRevealMode& v) -> std::optional<QString> { return VM::note(v); });
        add(p.reveal);
    }
    column->addWidget(group);
    // Runs after the rows exist, because a refusal disables their menus. The reasons go below the
    // group as one note, and no note is added when there are none.
    if (options_.tool == Tool::quiz)
        if (ThemedText* note = refusalNote(refuseUnfollowed({{p.correct.menu, GenerationOption::correctAnswers},
                                                             {p.difficulty.menu, GenerationOption::difficulty},
                                                             {p.reveal.menu, GenerationOption::reveal}}),
                                           QStringLiteral("generation.options.refusal")))
            column->addWidget(note);
    if (options_.tool == Tool::quiz) {
        p.importNote = new ThemedText(text("Questions keep their original wording and format."), footnote(), C::textSecondary());
        p.importNote->setObjectName(QStringLiteral("generation.importNote"));
        column->addWidget(p.importNote);
    }
    return box;
}

// Builds the header that folds the options in and out, the instructions field, and the switches of
// the current tool. Only that tool's widgets are made, so `refreshCustomize` has to branch on the
// same `options_.tool`.
QWidget* GenerationFlowView::buildCustomize()
{
    Parts& p = *parts_;
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new SorvelRowGroup(SorvelRowGroupFill::muted);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SymbolView(QStringLiteral("gearshape"), typeface(T::TextStyle::body), C::textPrimary()));
    row->addWidget(new ThemedText(text("Customize"), typeface(T::TextStyle::body, T::Weight::semibold), C::textPrimary()), 1);
    p.chevron = new SymbolView(QStringLiteral("chevron.down"), typeface(T::TextStyle::footnote, T::Weight::semibold), C::textSecondary());
    row->addWidget(p.chevron);
    // The button has no text of its own because its content widget draws the row, so the
    // accessible name has to be given separately.
    p.customizeToggle = new SorvelButton(QString(), SorvelActionRowButtonStyle{});
    p.customizeToggle->setContent(content);
    p.customizeToggle->setObjectName(QStringLiteral("generation.customize"));
    p.customizeToggle->setAccessibleName(text("Customize"));
    connect(p.customizeToggle, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    header->addRow(p.customizeToggle);
    column->addWidget(header);

    p.customizeBody = new QWidget;
    auto* options = new QVBoxLayout(p.customizeBody);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(12);
    column->addWidget(p.customizeBody);
    auto* instructions = new QVBoxLayout;
    instructions->setSpacing(6);
    instructions->addWidget(
        new ThemedText(text("Formatting instructions (optional)"), typeface(T::TextStyle::subheadline, T::Weight::bold), C::textSecondary()));
    p.instructions = new QPlainTextEdit;
    QPlainTextEdit* edit = p.instructions;
    edit->setObjectName(QStringLiteral("generation.field.instructions"));
    edit->setAccessibleName(text("Formatting instructions (optional)"));
    edit->setPlaceholderText(text("What to focus on or avoid"));
    // Lets Tab move on to the next control; otherwise the key would insert a tab character and
    // hold keyboard users in the field.
    edit->setTabChangesFocus(true);
    // Between three and eight lines of text plus 20 pixels: a line spacing of 18 gives 74 to 164.
    const int line = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(line * 3 + 20);
    edit->setMaximumHeight(line * 8 + 20);
    connect(edit, &QPlainTextEdit::textChanged, this, [model, edit] {
        if (model)
            model->setPromptInjection(edit->toPlainText());
    });
    instructions->addWidget(sorvelFieldStyle(edit));
    // Said where they would be typed, before anything is: a session that follows none.
    if (const auto& generation = viewModel_->inputs().dependencies.generationRepository)
        if (const std::optional<QString> why = generation->instructionsRefusal()) {
            // The placeholder is cleared as well, as it would invite text that the field no longer
            // accepts. The reason is added under the field instead.
            edit->setEnabled(false);
            edit->setPlaceholderText(QString());
            auto* note = new ThemedText(*why, footnote(), C::textSecondary());
            note->setObjectName(QStringLiteral("generation.instructions.refusal"));
            instructions->addWidget(note);
        }
    options->addLayout(instructions);

    auto* group = new SorvelRowGroup(SorvelRowGroupFill::muted);
    switch (options_.tool) {
    case Tool::quiz: {
        p.cognitiveFocus = menuRow(QStringLiteral("generation.cognitiveFocus"), text("Cognitive focus"), false);
        p.cognitiveFocus.menu->setOptions<VM::CognitivePreset>(
            VM::allCognitivePresets(),
            bound(model, &VM::quizCognitivePreset, &VM::setQuizCognitivePreset, VM::CognitivePreset::automatic),
            [](const VM::CognitivePreset& v) { return VM::title(v); },
            [](const VM::CognitivePreset& v) -> std::optional<QString> { return VM::note(v); });
        p.rows << p.cognitiveFocus.label;
        group->addRow(p.cognitiveFocus.menu);
        p.grouped = toggle(text("Group related questions"), QStringLiteral("generation.grouped"), setter<bool>(model, &VM::setQuizGrouped));
        group->addRow(padded(p.grouped));
        p.groupSize = new QSpinBox;
        p.groupSize->setObjectName(QStringLiteral("generation.groupSize"));
        p.groupSize->setAccessibleName(text("Group size"));
        // Set before the signal is connected, so the spin box's own move from 0 up to the minimum
        // of 2 does not reach the model as a choice.
        p.groupSize->setRange(2, 5);
        connect(p.groupSize, &QSpinBox::valueChanged, this, setter<int>(model, &VM::setQuizTargetGroupSize));
        auto* sizeRow = new RecipeRowLabel(text("Group size"), false, p.groupSize);
        p.rows << sizeRow;
        p.groupSizeRow = sizeRow;
        group->addRow(sizeRow);
        break;
    }
    case Tool::flashcards:
        p.copyVerbatim = toggle(text("Copy exam verbatim"), QStringLiteral("generation.copyVerbatim"),
                                setter<bool>(model, &VM::setFlashcardsCopyVerbatim));
        group->addRow(padded(p.copyVerbatim));
        p.keywords = toggle(text("Keyword generation"), QStringLiteral("generation.keywords"),
                            setter<bool>(model, &VM::setFlashcardsUseKeywordGen));
        group->addRow(padded(p.keywords));
        p.biteSize = toggle(text("Bite-size cards"), QStringLiteral("generation.biteSize"), setter<bool>(model, &VM::setFlashcardsBiteSize));
        group->addRow(padded(p.biteSize));
        break;
    case Tool::studyGuide:
        p.studyGuideCopyVerbatim = toggle(text("Copy verbatim"), QStringLiteral("generation.studyGuideCopyVerbatim"),
                                          setter<bool>(model, &VM::setStudyGuideCopyVerbatim));
        group->addRow(padded(p.studyGuideCopyVerbatim));
        break;
    }
    options->addWidget(group);
    // Pairs each control with the option it stands for. The list is made after the switch above
    // has built the widgets; the grouping switch and the size share one option, so they are
    // refused together.
    QList<std::pair<QWidget*, GenerationOption>> offered;
    switch (options_.tool) {
    case Tool::quiz:
        offered = {{p.cognitiveFocus.menu, GenerationOption::cognitiveFocus},
                   {p.grouped, GenerationOption::grouping},
                   {p.groupSize, GenerationOption::grouping}};
        break;
    case Tool::flashcards:
        offered = {{p.copyVerbatim, GenerationOption::copyVerbatim},
                   {p.keywords, GenerationOption::keywords},
                   {p.biteSize, GenerationOption::biteSize}};
        break;
    case Tool::studyGuide:
        offered = {{p.studyGuideCopyVerbatim, GenerationOption::copyVerbatim}};
        break;
    }
    if (ThemedText* note = refusalNote(refuseUnfollowed(offered), QStringLiteral("generation.customize.refusal")))
        options->addWidget(note);
    return box;
}

// Puts the strength choice and the submit button side by side, with a possible refusal note above
// them. The strength control is made for all tools, which `applyTextSize` and `refreshForm` rely
// on when they use it without a null check.
QWidget* GenerationFlowView::buildActionBar()
{
    Parts& p = *parts_;
    const QPointer<GenerationFlowViewModel> model(viewModel_);
    auto* bar = new QWidget;
    auto* outer = new QHBoxLayout(bar);
    outer->setContentsMargins(12, 10, 12, 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The caption and its lead go together when the strength does not apply.
    p.strengthCaption = new QWidget;
    auto* lead = new QHBoxLayout(p.strengthCaption);
    lead->setContentsMargins(6, 0, 0, 0);
    auto* caption = new ThemedText(text("AI strength"), typeface(T::TextStyle::caption, T::Weight::bold), C::textSecondary());
    caption->setWrap(false);
    lead->addWidget(caption);
    row->addWidget(p.strengthCaption);
    p.strength = SorvelSegmentedControl::make<VM::ReasoningTier>(
        {VM::ReasoningTier::fast, VM::ReasoningTier::pro}, [](const VM::ReasoningTier& tier) { return VM::title(tier); },
        bound(model, &VM::reasoningTier, &VM::setReasoningTier, VM::ReasoningTier::pro), SorvelSegmentedControl::Appearance::inset);
    p.strength->setObjectName(QStringLiteral("generation.aiStrength"));
    p.strength->setAccessibleName(text("AI strength"));
    row->addWidget(p.strength);
    p.submit = new SorvelButton(actionTitle(), SorvelPrimaryButtonStyle{});
    p.submit->setSymbol(QStringLiteral("sparkles"));
    p.submit->setObjectName(QStringLiteral("generation.submit"));
    // In a dialog, this makes Enter in a field press the button.
    p.submit->setDefault(true);
    p.submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(p.submit, &QAbstractButton::clicked, this, [this] { submit(); });
    row->addWidget(p.submit, 1);
    auto* stacked = new QVBoxLayout;
    stacked->setSpacing(6);
    p.strengthRefusal =
        refusalNote(refuseUnfollowed({{p.strength, GenerationOption::aiStrength}}), QStringLiteral("generation.aiStrength.refusal"));
    if (p.strengthRefusal)
        stacked->addWidget(p.strengthRefusal);
    stacked->addLayout(row);
    outer->addLayout(stacked);
    return bar;
}

// Opening the options also counts as choosing the large size, as there is more to show. Folding
// them leaves the size as it is, so the window does not jump back.
void GenerationFlowView::setExpanded(bool expanded)
{
    expanded_ = expanded;
    if (expanded) {
        chosenLarge_ = true;
        applySize();
    }
    render();
}

// Starts the job for the current tool. The sheet closes later, in `modelChanged`, once the model
// reports an end without an error; a second call during a running submission is ignored.
void GenerationFlowView::submit()
{
    if (viewModel_->isSubmitting())
        return;
    // Brings the model's scope up to date with the current choices before the request is built
    // from it.
    viewModel_->updateScope();
    // Set before the call, because the model may emit `changed` while still inside it, and an
    // outcome reported that early would otherwise be missed.
    awaitingOutcome_ = true;
    switch (options_.tool) {
    case Tool::flashcards:
        viewModel_->submitFlashcards();
        break;
    case Tool::quiz:
        viewModel_->submitQuiz();
        break;
    case Tool::studyGuide:
        viewModel_->submitStudyGuide();
        break;
    }
    // A check that failed before anything was sent leaves the sheet open at once.
    if (!viewModel_->isSubmitting())
        awaitingOutcome_ = false;
}

// Stops the section load, tells listeners, then closes whatever holds the view: a sheet host if
// there is one, else a surrounding dialog. With neither, the signal alone has to do the closing.
// Listeners must not delete the view inside the signal, since it is still used afterwards;
// `deleteLater` is fine.
void GenerationFlowView::dismiss()
{
    viewModel_->cancelChapterLoad();
    emit dismissRequested();
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this)) {
        host->dismiss();
        return;
    }
    if (auto* dialog = qobject_cast<QDialog*>(window()); dialog && dialog != static_cast<QWidget*>(this))
        dialog->close();
}

} // namespace sorvel

#include "moc_GenerationFlowView.cpp"
