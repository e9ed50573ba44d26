#include "SorvelFeatureDocuments/Occlusion/OcclusionMakeBar.h"


#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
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

OcclusionMakeBar::OcclusionMakeBar(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figureId_(std::move(figureId))
{
    setObjectName(QStringLiteral("occlusion.makeBar"));
    layout_ = column(this, 0);
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figureId_] {
                      return std::tuple(model->session().figure(id), model->mode(), model->product());
                  },
                  [this] { render(); });
    render();
}

OcclusionMakeBar::Look OcclusionMakeBar::look(const OcclusionReviewFigure& figure, const OcclusionReviewSession& session,
                                              OcclusionMode mode, OcclusionProduct product)
{
    Look look;
    const qsizetype covered = figure.coveredLabels().size();
    const bool quiz = product == OcclusionProduct::quiz;
    look.quizPossible = session.canMakeQuiz(figure.id);
    const bool saving = figure.commit.kind == Commit::saving;
    const bool failed = figure.commit.kind == Commit::failed;
    const bool quizBlocked = quiz && !look.quizPossible;
    const qsizetype unchecked = figure.queueLabels().size();
    if (failed) {
        look.status = Look::Status::failure;
        look.statusText = figure.commit.message;
    } else if (covered > 0 && quizBlocked) {
        look.status = Look::Status::quizNeedsTwo;
        look.statusText = text("A quiz needs two different labels.");
    } else if (unchecked > 0) {
        look.status = Look::Status::unchecked;
        look.statusText = counted("%Ln unchecked label stays visible on the cards.", "%Ln unchecked labels stay visible on the cards.", unchecked);
    }
    if (!saving) {
        if (failed)
            look.makeTitle = text("Retry");
        else if (!figure.made)
            look.makeTitle = quiz ? counted("Make %Ln question", "Make %Ln questions", covered) : counted("Make %Ln card", "Make %Ln cards", covered);
        else
            look.makeTitle = quiz ? counted("Update %Ln question", "Update %Ln questions", covered)
                                  : counted("Update %Ln card", "Update %Ln cards", covered);
    }
    look.enabled = covered > 0 && !saving && !quizBlocked;
    look.settingsTitle = shortStyle(mode) + QStringLiteral(" · ") + productName(product);
    return look;
}

void OcclusionMakeBar::makeIfEnabled()
{
    if (make_ && make_->isEnabled() && make_->isVisible())
        make_->click();
}

void OcclusionMakeBar::render()
{
    const auto figure = viewModel_->session().figure(figureId_);
    if (!figure) {
        replace(layout_, content_, nullptr);
        return;
    }
    const Look shown = look(*figure, viewModel_->session(), viewModel_->mode(), viewModel_->product());
    auto* content = new QWidget;
    auto* layout = column(content, 6);
    if (shown.status != Look::Status::none) {
        auto* status = label(shown.statusText, TextStyle::caption,
                             shown.status == Look::Status::failure ? Theme::Colors::dangerText()
                                                                   : Theme::Colors::textSecondary());
        status->setObjectName(shown.status == Look::Status::failure ? QStringLiteral("occlusion.makeError")
                                                                    : QStringLiteral("occlusion.makeStatus"));
        layout->addWidget(status);
    }
    auto* controls = new QWidget;
    auto* controlRow = row(controls, 6);
    auto* make = button(shown.makeTitle, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.make"),
                        [model = viewModel_, id = figureId_] { model->make(id, true); });
    make->setMinimumHeight(20);
    make->setEnabled(shown.enabled);
    if (shown.makeTitle.isEmpty())
        make->setContent(new PulsingRingsIndicator);
    make_ = make;
    controlRow->addWidget(make, 1);

    auto* settings = new SorvelButton(shown.settingsTitle, SorvelSecondaryButtonStyle{20});
    settings->setSymbol(QStringLiteral("chevron.down"));
    settings->setObjectName(QStringLiteral("occlusion.makeSettings"));
    settings->setAccessibleName(text("Card style: %1").arg(shown.settingsTitle));
    auto* menu = new QMenu(settings);
    menu->setObjectName(QStringLiteral("occlusion.makeSettingsMenu"));
    menu->addSection(text("Card style"));
    for (const OcclusionMode mode : allOcclusionModes) {
        QAction* choice = menu->addAction(occlusionModeTitle(mode), viewModel_, [model = viewModel_, mode] { model->setMode(mode); });
        choice->setObjectName(QStringLiteral("occlusion.style.") + toRaw(mode));
        choice->setCheckable(true);
        choice->setChecked(viewModel_->mode() == mode);
    }
    menu->addSection(text("Make"));
    for (const OcclusionProduct product : allOcclusionProducts) {
        QAction* choice = menu->addAction(productName(product), viewModel_,
                                          [model = viewModel_, product] { model->setProduct(product); });
        choice->setObjectName(QStringLiteral("occlusion.product.") + toRaw(product));
        choice->setCheckable(true);
        choice->setChecked(viewModel_->product() == product);
        choice->setEnabled(product == OcclusionProduct::flashcards || shown.quizPossible);
    }
    QAction* footer = menu->addAction(shown.quizPossible ? text("Remembered on this device.")
                                                         : text("A quiz needs two different labels."));
    footer->setObjectName(QStringLiteral("occlusion.makeSettingsFooter"));
    footer->setEnabled(false);
    connect(settings, &SorvelButton::clicked, menu, [settings, menu] {
        menu->popup(settings->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
    });
    controlRow->addWidget(settings);
    layout->addWidget(controls);
    replace(layout_, content_, glassBar(content));
}

} // namespace sorvel

#include "moc_OcclusionMakeBar.cpp"
