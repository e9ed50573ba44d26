/*
 * Shows what a make of one figure would produce and lets the learner start it or change card style
 * and product. Clicks go to the flow model, and the bar redraws when the values it watches there
 * change. Each redraw applies the pending clean step to a copy of the session, has look() turn
 * that copy into texts and states, and then writes them to the widgets. The bar itself keeps no
 * choice: mode and product are read back from the model every time.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionMakeBar.h"


#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QBoxLayout>
#include <QMenu>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Commit = OcclusionReviewFigure::Commit::Kind;

QString shortStyle(OcclusionMode mode)
{
    return mode == OcclusionMode::hideOneGuessOne ? text("Hide one") : text("Hide all");
}

QString productName(OcclusionProduct product)
{
    return product == OcclusionProduct::quiz ? text("Quiz") : text("Flashcards");
}

} // namespace

// No store gives an empty text, which makes render() hide the menu's footer.
QString OcclusionMakeBar::rememberedText(const PreferencesStore* defaults)
{
    // Only what is true of the store the choices go to: none remembers nothing.
    if (!defaults)
        return {};
    return defaults->outlivesTheSession() ? text("Remembered on this device.") : text("Remembered until you sign out.");
}

OcclusionMakeBar::OcclusionMakeBar(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figureId_(std::move(figureId))
{
    setObjectName(QStringLiteral("occlusion.makeBar"));
    auto* content = new QWidget;
    auto* layout = column(content, 6);
    status_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    status_->hide();
    layout->addWidget(status_);
    auto* controls = new QWidget;
    auto* controlRow = row(controls, 6);
    // The click reads figureId_ when it happens, so after setFigure the same button makes the new
    // figure.
    make_ = button({}, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.make"),
                   [this] { viewModel_->make(figureId_, true); });
    make_->setMinimumHeight(20);
    fillWidth(make_);
    saving_ = new PulsingRingsIndicator(make_);
    saving_->hide();
    controlRow->addWidget(make_, 1);

    settings_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{20});
    settings_->setSymbol(QStringLiteral("chevron.down"));
    settings_->setObjectName(QStringLiteral("occlusion.makeSettings"));
    auto* menu = new QMenu(settings_);
    menu->setObjectName(QStringLiteral("occlusion.makeSettingsMenu"));
    menu->addSection(text("Card style"));
    for (const OcclusionMode mode : allOcclusionModes) {
        // The model is both the receiver and the captured target, so the connection ends with it
        // and a choice cannot reach a deleted model.
        QAction* choice = menu->addAction(occlusionModeTitle(mode), viewModel_, [model = viewModel_, mode] { model->setMode(mode); });
        choice->setObjectName(QStringLiteral("occlusion.style.") + toRaw(mode));
        choice->setCheckable(true);
        styles_.append(choice);
    }
    menu->addSection(text("Make"));
    for (const OcclusionProduct product : allOcclusionProducts) {
        QAction* choice = menu->addAction(productName(product), viewModel_,
                                          [model = viewModel_, product] { model->setProduct(product); });
        choice->setObjectName(QStringLiteral("occlusion.product.") + toRaw(product));
        choice->setCheckable(true);
        products_.append(choice);
    }
    // A disabled action serves as a line of text in the menu: it can be read but not chosen.
    footer_ = menu->addAction(QString());
    footer_->setObjectName(QStringLiteral("occlusion.makeSettingsFooter"));
    footer_->setEnabled(false);
    connect(settings_, &SorvelButton::clicked, menu, [this, menu] {
        // Opens the menu upwards, its bottom edge on the button's top: a button at y = 900 with a
        // menu 180 high puts the menu at y = 720.
        menu->popup(settings_->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
    });
    controlRow->addWidget(settings_);
    layout->addWidget(controls);
    auto* bar = column(this, 0);
    bar->addWidget(glassBar(content));

    // The tuple is what decides a redraw, so a new value read in render() must be added here too
    // or the bar goes stale when it alone changes. A figure the session does not know counts as 0
    // earlier cards.
    onPartChanged(viewModel_, this,
                  // Everything render() reads: the labels unticked in the clean step change the count.
                  [model = viewModel_, this] {
                      const auto figure = model->session().figure(figureId_);
                      return std::tuple(figureId_, figure, model->board().asking, model->mode(), model->product(),
                                        figure ? model->cardsMadeBefore(figure->pageIndex) : 0);
                  },
                  [this] { render(); });
    // The widgets were built with empty texts, so they are filled once before any change arrives.
    render();
}

void OcclusionMakeBar::setFigure(const QString& figureId)
{
    if (figureId == figureId_)
        return;
    // Switching figures is no change of the model, so the bar has to redraw itself.
    figureId_ = figureId;
    render();
}

// Works from its arguments alone and touches no widget. The session must be the one the figure was
// taken from, since canMakeQuiz looks the figure up by id.
OcclusionMakeBar::Look OcclusionMakeBar::look(const OcclusionReviewFigure& figure, const OcclusionReviewSession& session,
                                              OcclusionMode mode, OcclusionProduct product, qint64 madeBefore)
{
    Look look;
    const qsizetype covered = figure.coveredLabels().size();
    const bool quiz = product == OcclusionProduct::quiz;
    look.quizPossible = session.canMakeQuiz(figure.id);
    const bool saving = figure.commit.kind == Commit::saving;
    const bool failed = figure.commit.kind == Commit::failed;
    const bool quizBlocked = quiz && !look.quizPossible;
    const qsizetype unchecked = figure.queueLabels().size();
    // One status line is shown, so the order is the priority: a failed save, a quiz that cannot be
    // made, cards from before this run, then unchecked labels. For a first make of flashcards with
    // 5 earlier cards and 3 unchecked labels, the line speaks of the 5 cards and leaves the 3 out.
    if (failed) {
        look.status = Look::Status::failure;
        look.statusText = figure.commit.message;
    } else if (covered > 0 && quizBlocked) {
        look.status = Look::Status::quizNeedsTwo;
        look.statusText = text("A quiz needs two different labels.");
    } else if (!quiz && !figure.made && madeBefore > 0) {
        // A first make of this run beside the cards an earlier one made: said before it is made.
        look.status = Look::Status::madeBefore;
        look.statusText = counted("This figure already has %Ln card; these are made beside it.",
                                  "This figure already has %Ln cards; these are made beside them.", madeBefore);
    } else if (unchecked > 0) {
        look.status = Look::Status::unchecked;
        look.statusText = quiz ? counted("%Ln unchecked label stays visible in the questions.",
                                         "%Ln unchecked labels stay visible in the questions.", unchecked)
                               : counted("%Ln unchecked label stays visible on the cards.",
                                         "%Ln unchecked labels stay visible on the cards.", unchecked);
    }
    // The title stays empty during a save, and render() takes that emptiness as the sign to show
    // the spinner; another state without a title would spin too. A failed save says Retry whether
    // it was a first make or an update.
    if (!saving) {
        if (failed)
            look.makeTitle = text("Retry");
        else if (!figure.made)
            look.makeTitle = quiz ? counted("Make %Ln question", "Make %Ln questions", covered) : counted("Make %Ln card", "Make %Ln cards", covered);
        else
            look.makeTitle = quiz ? counted("Update %Ln question", "Update %Ln questions", covered)
                                  : counted("Update %Ln card", "Update %Ln cards", covered);
    }
    // With 3 covered labels and flashcards chosen the button is on; with none covered it is off,
    // even when its title is Retry.
    look.enabled = covered > 0 && !saving && !quizBlocked;
    look.settingsTitle = shortStyle(mode) + QStringLiteral(" · ") + productName(product);
    return look;
}

// Goes through the button's own click, so this route obeys the same conditions as the pointer:
// nothing happens during a save, with nothing to make, or while the bar is hidden.
void OcclusionMakeBar::makeIfEnabled()
{
    if (make_->isEnabled() && make_->isVisible())
        make_->click();
}

void OcclusionMakeBar::render()
{
    // Before the clean step is kept, a make keeps it with the unticked labels taken out to check:
    // the bar counts what a make would make, as the leave question does.
    OcclusionReviewSession kept = viewModel_->session();
    // Only the local copy is changed; the model's session keeps its clean step open until the
    // learner really keeps it or makes the figure.
    if (const auto current = kept.figure(figureId_); current && !current->cleanDone)
        kept.finishClean(figureId_, viewModel_->board().asking);
    // Looked up again because the figure read above dates from before the clean step was applied.
    const auto figure = kept.figure(figureId_);
    // An unknown figure leaves the bar as it last looked.
    if (!figure)
        return;
    // Gets the copy and not the model's session, so whether a quiz is possible is also judged with
    // the unticked labels taken out.
    const Look shown = look(*figure, kept, viewModel_->mode(), viewModel_->product(),
                            viewModel_->cardsMadeBefore(figure->pageIndex));
    status_->setVisible(shown.status != Look::Status::none);
    status_->setText(shown.statusText);
    status_->setColor(shown.status == Look::Status::failure      ? Theme::Colors::dangerText()
                      : shown.status == Look::Status::madeBefore ? Theme::Colors::warningText()
                                                                 : Theme::Colors::textSecondary());
    // The object name follows the status, so a lookup for the error name finds the label only
    // while a failure is shown.
    status_->setObjectName(shown.status == Look::Status::failure ? QStringLiteral("occlusion.makeError")
                                                                 : QStringLiteral("occlusion.makeStatus"));
    // A spinner stands in for the title while the figure saves.
    const bool spinning = shown.makeTitle.isEmpty();
    // The button's content tells whether the spinner is already in place, so it is swapped only
    // when saving starts or ends and not on every redraw.
    if (spinning != (make_->content() != nullptr)) {
        make_->setContent(spinning ? saving_ : nullptr);
        saving_->setVisible(spinning);
    }
    make_->setText(shown.makeTitle);
    make_->setEnabled(shown.enabled);

    // The pill is as wide as its widest title, so a new choice moves neither it nor the Make
    // button beside it.
    int widest = 0;
    for (const OcclusionMode mode : allOcclusionModes)
        for (const OcclusionProduct product : allOcclusionProducts) {
            // The size hint depends on the text, so each title is set on the real button to be
            // measured. This leaves the last combination in place, which is why the proper title
            // must be set after the loop.
            settings_->setText(shortStyle(mode) + QStringLiteral(" · ") + productName(product));
            widest = std::max(widest, settings_->sizeHint().width());
        }
    settings_->setMinimumWidth(widest);
    settings_->setText(shown.settingsTitle);
    settings_->setAccessibleName(text("Card style: %1").arg(shown.settingsTitle));
    // Entry i belongs to mode i because the constructor appended the actions in the order of
    // allOcclusionModes; the products below rely on the same match.
    for (qsizetype i = 0; i < styles_.size() && i < qsizetype(std::size(allOcclusionModes)); ++i)
        styles_[i]->setChecked(viewModel_->mode() == allOcclusionModes[i]);
    for (qsizetype i = 0; i < products_.size() && i < qsizetype(std::size(allOcclusionProducts)); ++i) {
        products_[i]->setChecked(viewModel_->product() == allOcclusionProducts[i]);
        // Flashcards can always be chosen. A quiz that is already chosen but not possible stays
        // ticked and greyed out, and the way on is to switch to flashcards.
        products_[i]->setEnabled(allOcclusionProducts[i] == OcclusionProduct::flashcards || shown.quizPossible);
    }
    // The reason for the greyed quiz takes the place of the note on remembering, as the footer has
    // room for one of them.
    footer_->setText(shown.quizPossible ? rememberedText(viewModel_->inputs().defaults.get())
                                        : text("A quiz needs two different labels."));
    footer_->setVisible(!footer_->text().isEmpty());
}

} // namespace sorvel

#include "moc_OcclusionMakeBar.cpp"
