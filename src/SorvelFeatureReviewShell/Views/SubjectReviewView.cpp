#include "SorvelFeatureReviewShell/Views/SubjectReviewView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelFeatureReviewShell/Views/PlanUpdatedBanner.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewViewModel.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

constexpr int contentMaximumWidth = 1120;

QString localized(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("SubjectReview", text, comment);
}

// The four tabs of the place bar, in order, with their symbols.
struct PlaceTab {
    SubjectTab tab;
    const char* symbol;
};
constexpr PlaceTab placeTabs[] = {
    {SubjectTab::home, "house"},
    {SubjectTab::documents, "doc.text"},
    {SubjectTab::flashcards, "rectangle.stack"},
    {SubjectTab::quizzes, "list.clipboard"},
};

QString placeTitle(SubjectTab tab)
{
    switch (tab) {
    case SubjectTab::home:
        return localized("Plan", "Subject tab title: the study plan");
    case SubjectTab::documents:
        return localized("Documents");
    case SubjectTab::flashcards:
        return localized("Flashcards");
    default:
        return localized("Quiz");
    }
}

// The header row's plate: the surface colour with a border line along the bottom.
class HeaderBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), C::surface().current());
        painter.fillRect(QRect(0, height() - 1, width(), 1), C::border().current());
    }
};

// A place button: accent text on the accent tint while selected (checked), secondary text otherwise.
ButtonLook placeButtonLook(const SorvelButton& button)
{
    ButtonLook look = buttonLook(SorvelTextButtonStyle{}, button);
    look.textStyle = T::TextStyle::subheadline;
    look.weight = T::Weight::regular;
    look.labelColor = button.isChecked() ? C::accentText() : C::textSecondary();
    look.iconColor.reset();
    look.padding = QMarginsF(10, 10, 10, 10);
    look.shape = SorvelShape::roundedRect(12);
    look.fill = button.isChecked() ? std::optional<ThemeColor>(C::accentTint()) : std::nullopt;
    look.pressedFill.reset();
    look.fillsWhilePressedOnly = false;
    return look;
}

} // namespace

SubjectReviewView::SubjectReviewView(SubjectWorkspaceInput input, RequiredClock clock, QWidget* parent)
    : QWidget(parent), workspaceActions_(std::move(input.actions)), tabFactories_(std::move(input.tabFactories)),
      clock_(clock), sessionDrafts_(input.dependencies.drafts),
      documentsChats_(sessionDrafts_ ? sessionDrafts_->subjectChats(input.setId) : std::make_shared<SubjectChatDrafts>()),
      road_(input.dependencies.planDependencies.events)
{
    setObjectName(QStringLiteral("subject.workspace"));
    documentsChats_->startOnTheList();
    viewModel_ = new SubjectReviewViewModel(std::move(input.dependencies.reviewDependencies), std::move(input.setId),
                                            input.initialTab, std::move(input.payload), this);
    setAutoFillBackground(true);
    // Renamed elsewhere (the library's menu): the header names it as the rest of the app does. Any
    // subject's change is heard, as a change of the list of subjects may name none (the title read
    // changes nothing when it stays).
    new ChangeFollower(this, road_, ChangeFollower::areas(SorvelDomainEvent::Area::subjects),
                       [model = viewModel_] {
                           if (model->loaded())
                               model->readTitleAgain();
                       });
    onThemeChange(this, [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, C::background().current());
        setPalette(palette);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    topBar_ = new QVBoxLayout;
    topBar_->setSpacing(0);
    header_ = makeHeader();
    topBar_->addWidget(header_);
    layout->addLayout(topBar_);

    contentRow_ = new QHBoxLayout;
    contentRow_->setContentsMargins(0, 0, 0, 0);
    contentColumn_ = new QWidget(this);
    contentColumn_->setObjectName(QStringLiteral("subject.content"));
    contentLayout_ = new QVBoxLayout(contentColumn_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    addCentredColumn(contentRow_, contentColumn_, contentMaximumWidth);
    layout->addLayout(contentRow_, 1);

    connect(viewModel_, &SubjectReviewViewModel::changed, this, &SubjectReviewView::refresh);
    refresh();
}


QWidget* SubjectReviewView::makeHeader()
{
    auto* header = new HeaderBar(this);
    header->setObjectName(QStringLiteral("subject.header"));
    KeyboardConventions::markNavigation(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 10, 24, 10);
    row->setSpacing(10);

    title_ = new ThemedText(QString(), [] { return T::headline().font(); }, C::textPrimary(), header);
    title_->setObjectName(QStringLiteral("subject.title"));
    title_->setWrap(false);
    title_->setMaximumLines(1);
    title_->setMaximumWidth(220);
    row->addWidget(title_);

    for (const PlaceTab& place : placeTabs) {
        auto* button = new SorvelButton(placeTitle(place.tab), placeButtonLook, header);
        button->setObjectName(QStringLiteral("subject.tab.") + toRaw(place.tab));
        button->setSymbol(QString::fromLatin1(place.symbol));
        button->setCheckable(true);
        const SubjectTab tab = place.tab;
        connect(button, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab, std::nullopt); });
        placeButtons_.append({place.tab, button});
        row->addWidget(button);
    }
    row->addStretch(1);

    auto* settings = new SorvelButton(QString(), SorvelGhostButtonStyle{}, header);
    settings->setObjectName(QStringLiteral("subject.settings"));
    settings->setSymbol(QStringLiteral("gearshape"));
    settings->setAccessibleName(localized("Subject settings"));
    connect(settings, &QAbstractButton::clicked, this, &SubjectReviewView::showSettings);
    row->addWidget(settings);
    return header;
}

SubjectReviewView::~SubjectReviewView() = default;

bool SubjectReviewView::showingSettings() const { return settingsSheet_.get() != nullptr; }

SorvelSheetHost* SubjectReviewView::settingsSheet() const { return settingsSheet_.get(); }

SubjectTab SubjectReviewView::selectedTab() const { return viewModel_->places().currentTab(); }

void SubjectReviewView::refresh()
{
    if (selecting_)
        return;
    refreshHeader();
    refreshContent();
}

void SubjectReviewView::refreshHeader()
{
    // A subject that is not there has no title, places or settings: only its not-found state shows.
    header_->setVisible(!viewModel_->subjectMissing());
    title_->setText(viewModel_->subjectTitle());
    // Cut short on its one line when the place bar needs the room: the whole name on hover.
    title_->setToolTip(viewModel_->subjectTitle());
    // The place on show and the settings sheet over it name the subject as the header does.
    for (QWidget* shown : {content_, settingsSheet_ ? settingsSheet_->sheet() : nullptr})
        if (auto* follower = dynamic_cast<SubjectNameFollower*>(shown))
            follower->subjectNameChanged(viewModel_->subjectTitle());
    const SubjectTab selected = selectedTab();
    for (const auto& [tab, button] : placeButtons_) {
        button->setChecked(tab == selected);
        button->update();
    }
}

void SubjectReviewView::refreshContent()
{
    const SubjectPlaceState& places = viewModel_->places();
    const ContentKey key{viewModel_->subjectMissing(), places.place, places.side,
                         places.place == SubjectPlace::documents && macShowsAssistant_, settingsDismissals_};
    const std::optional<SubjectTabPayload>& payload = viewModel_->payload();
    if (builtKey_ == key && payload == builtPayload_)
        return;
    // Moving to another place fades the new one in; rebuilding the same place does not.
    const bool movedPlace = builtKey_ && (builtKey_->place != key.place || builtKey_->side != key.side);
    const bool samePlace = builtKey_ && !movedPlace && builtKey_->missing == key.missing &&
                           builtKey_->assistant == key.assistant;
    const bool onlyConsumed = builtKey_ == key && !payload;
    builtKey_ = key;
    builtPayload_ = payload;
    // The place on show takes the newer payload or counter in place when it can; a place that
    // cannot is built again, though not merely because it consumed its payload.
    if (samePlace && applyToContent())
        return;
    if (onlyConsumed)
        return;

    // The place that comes takes the keyboard from the one that goes (a task's Start went with it)
    // and from the header, where Space on a tab would leave it again; the tab the learner chose hands
    // it on as its choice ends (selectTab), not as news builds the place again.
    const QWidget* focus = QApplication::focusWidget();
    const SubjectTab shownTab = viewModel_->places().currentTab();
    const bool onChosenTab = std::any_of(placeButtons_.cbegin(), placeButtons_.cend(), [&](const auto& entry) {
        return entry.first == shownTab && entry.second == focus;
    });
    const bool keyboardInContent = focus && !onChosenTab && isAncestorOf(focus);
    if (content_) {
        contentLayout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = makeContent();
    if (!content_)
        content_ = new QWidget;
    KeyboardConventions::markPlace(content_);
    contentLayout_->addWidget(content_);
    if (keyboardInContent)
        landInThePlaceLater(false);
    if (movedPlace && isVisible())
        enterWithMotion(content_, {.curve = Theme::Motion::quick()});
    // The documents take the whole width; every other place a centred column.
    const bool fullWidth = places.place == SubjectPlace::documents;
    contentColumn_->setMaximumWidth(fullWidth ? QWIDGETSIZE_MAX : contentMaximumWidth);
}

SubjectHomeTabContext SubjectReviewView::homeContext()
{
    const QPointer<SubjectReviewView> self(this);
    return SubjectHomeTabContext{
        .onOpenQuizResults = workspaceActions_.onOpenQuizResults,
        .focusOnly = false,
        .setId = viewModel_->setId(),
        .payload = viewModel_->payload(),
        .onConsumePayload = consumePayloadAction(),
        .onSelectTab = selectTabAction(),
        .onPlanUpdated =
            [self] {
                if (self)
                    self->setShowingPlanUpdated(true);
            },
        .subjectActions = settingsActions(),
    };
}

SubjectDocumentsTabContext SubjectReviewView::documentsContext()
{
    return SubjectDocumentsTabContext{
        .setId = viewModel_->setId(),
        .payload = viewModel_->payload(),
        .opensAssistant = macShowsAssistant_,
        .onSelectTab = selectTabAction(),
        .onAskAboutFile = {},
        .chatDrafts = documentsChats_,
    };
}

SubjectFlashcardsTabContext SubjectReviewView::flashcardsContext()
{
    return SubjectFlashcardsTabContext{
        .setId = viewModel_->setId(),
        .payload = viewModel_->payload(),
        .onConsumePayload = consumePayloadAction(),
        .onSelectTab = selectTabAction(),
        .refreshToken = settingsDismissals_,
        .leftReview = leftReview_,
    };
}

SubjectQuizzesTabContext SubjectReviewView::quizzesContext()
{
    return SubjectQuizzesTabContext{
        .setId = viewModel_->setId(),
        .payload = viewModel_->payload(),
        .onConsumePayload = consumePayloadAction(),
        .onSelectTab = selectTabAction(),
        .chatDrafts = documentsChats_,
    };
}

bool SubjectReviewView::applyToContent()
{
    auto* host = dynamic_cast<SubjectTabHost*>(content_);
    if (!host)
        return false;
    const SubjectPlaceState& places = viewModel_->places();
    switch (places.place) {
    case SubjectPlace::plan:
        host->apply(homeContext());
        return true;
    case SubjectPlace::documents:
        host->apply(documentsContext());
        return true;
    case SubjectPlace::practice:
        break;
    }
    if (places.side == PracticeSide::flashcards)
        host->apply(flashcardsContext());
    else
        host->apply(quizzesContext());
    return true;
}

QWidget* SubjectReviewView::makeContent()
{
    if (viewModel_->subjectMissing())
        return makeMissingState();
    const SubjectPlaceState& places = viewModel_->places();
    const QString& setId = viewModel_->setId();
    const std::optional<SubjectTabPayload>& payload = viewModel_->payload();
    switch (places.place) {
    case SubjectPlace::plan:
        return tabFactories_.makeHome ? tabFactories_.makeHome(homeContext()) : nullptr;
    case SubjectPlace::documents:
        // The tutor chat stands in the documents place while it has no place of its own.
        if (macShowsAssistant_ && tabFactories_.makeChat) {
            // One opening while the session lasts, so a chat hidden and shown again goes on, even after
            // the learner left the subject; a new payload (an excerpt, a conversation) asks for a new one.
            // The learner asked for the chat, so its composer takes the keyboard.
            if (!chat_.panel && sessionDrafts_)
                chat_.panel = sessionDrafts_->chatPanel(setId);
            if (!chat_.panel || chat_.panel->replacedBy(payload))
                chat_.panel = SubjectChatOpening::asked(payload);
            if (sessionDrafts_)
                sessionDrafts_->keepChatPanel(setId, *chat_.panel);
            return tabFactories_.makeChat(SubjectChatContext{
                .setId = setId,
                .subjectName = viewModel_->subjectTitle(),
                .opening = *chat_.panel,
                .onOpenSurface =
                    [select = selectTabAction()](SubjectTab tab) {
                        select(tab, std::nullopt);
                    },
                .onLeave =
                    [select = selectTabAction()](const SubjectChatLeave& leave) {
                        select(leave.tab, leave.payload);
                    },
                .onClose =
                    [select = selectTabAction()] {
                        select(SubjectTab::documents, std::nullopt);
                    },
            });
        }
        return tabFactories_.makeDocuments ? tabFactories_.makeDocuments(documentsContext()) : nullptr;
    case SubjectPlace::practice:
        break;
    }
    if (places.side == PracticeSide::flashcards)
        return tabFactories_.makeFlashcards ? tabFactories_.makeFlashcards(flashcardsContext()) : nullptr;
    return tabFactories_.makeQuizzes ? tabFactories_.makeQuizzes(quizzesContext()) : nullptr;
}

QWidget* SubjectReviewView::makeMissingState()
{
    auto* back = new SorvelButton(localized("Back to Dashboard"), SorvelPrimaryButtonStyle{});
    back->setObjectName(QStringLiteral("subject.missing.dashboard"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // What lists the subjects reads them again: this one is gone (deleted elsewhere, say).
        postOn(road_, SorvelDomainEvent::of(SorvelDomainEvent::Area::subjects, viewModel_->setId()));
        if (workspaceActions_.onGoDashboard)
            workspaceActions_.onGoDashboard();
    });
    auto* state = new SorvelEmptyState(localized("Subject not found"), localized("This subject was deleted or is no longer available."),
                                       QStringLiteral("questionmark.folder"), {back});
    state->setObjectName(QStringLiteral("subject.missing"));
    return state;
}

SubjectSelectTab SubjectReviewView::selectTabAction()
{
    return [self = QPointer<SubjectReviewView>(this)](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
        if (self)
            self->selectTab(tab, payload);
    };
}

std::function<void()> SubjectReviewView::consumePayloadAction()
{
    return [self = QPointer<SubjectReviewView>(this)] {
        if (self)
            self->viewModel_->setPayload(std::nullopt);
    };
}

SubjectSettingsActions SubjectReviewView::settingsActions()
{
    const QPointer<SubjectReviewView> self(this);
    return SubjectSettingsActions{
        .subjectTitle = viewModel_->subjectTitle(),
        .rename =
            [self](const QString& name, ActionCompletion done) {
                if (!self)
                    return;
                // The repository posts the new name to every list of subjects.
                self->viewModel_->rename(name, [done](std::exception_ptr error) {
                    if (done)
                        done(error);
                });
            },
        .delete_ =
            [self](ActionCompletion done) {
                if (!self)
                    return;
                auto repository = self->viewModel_->dependencies().flashcardSetsRepository;
                runTask(
                    self.data(),
                    [repository, setId = self->viewModel_->setId()] {
                        if (!repository)
                            throw SorvelError::notConfigured(QStringLiteral("delete-flashcard-set"));
                        repository->deleteFlashcardSet(setId);
                    },
                    [self, done] {
                        self->subjectDeleted_ = true;
                        if (done)
                            done(nullptr);
                    },
                    [done](const std::exception_ptr& error) {
                        if (done)
                            done(error);
                    });
            },
        .deleteRefusal = [self]() -> std::optional<QString> {
            const auto repository = self ? self->viewModel_->dependencies().flashcardSetsRepository : nullptr;
            return repository ? repository->deleteRefusal(self->viewModel_->setId()) : std::nullopt;
        },
        .onSheetDismissed =
            [self] {
                if (self)
                    self->settingsSheetDismissed();
            },
    };
}

void SubjectReviewView::selectTab(SubjectTab tab, const std::optional<SubjectTabPayload>& payload)
{
    if (tab == SubjectTab::settings) {
        showSettings();
        return;
    }
    macShowsAssistant_ = tab == SubjectTab::chat;
    const QString shownPlace = viewModel_->places().placeWord();
    const QPointer<QWidget> shownContent = content_;
    const QWidget* focus = QApplication::focusWidget();
    const bool fromTheTabs = std::any_of(placeButtons_.cbegin(), placeButtons_.cend(), [&](const auto& entry) { return entry.second == focus; });
    {
        // The place on show must not be built again with a payload meant for the next one.
        const QScopedValueRollback<bool> selecting(selecting_, true);
        viewModel_->setPayload(payload);
        viewModel_->show(tab == SubjectTab::chat ? SubjectLanding::at(SubjectPlace::documents) : SubjectLanding::fromTab(tab));
    }
    refresh();
    // The tab of the place on show, chosen again, leads back to the place's first screen.
    if (tab != SubjectTab::chat && !payload && content_ == shownContent && viewModel_->places().placeWord() == shownPlace)
        if (auto* host = dynamic_cast<SubjectTabHost*>(content_))
            host->returnToFirstScreen();
    // A place chosen from its tab opens to be acted in: the keyboard goes on into it, where a
    // second Space would otherwise leave it again.
    if (fromTheTabs && content_ != shownContent)
        landInThePlaceLater(false);
    emit placeChosen(tab);
}

void SubjectReviewView::showSettings()
{
    if (settingsSheet_)
        return;
    const QPointer<SubjectReviewView> self(this);
    QWidget* content = nullptr;
    if (tabFactories_.makeSettings) {
        content = tabFactories_.makeSettings(SubjectSettingsTabContext{
            .setId = viewModel_->setId(),
            .onDone =
                [self] {
                    if (self && self->settingsSheet_)
                        self->settingsSheet_->dismiss();
                },
            .onPlanUpdated =
                [self] {
                    if (!self)
                        return;
                    // The plan's repository posts the change, which the plan place follows.
                    self->setShowingPlanUpdated(true);
                },
            .subjectActions = settingsActions(),
        });
    }
    if (!content)
        content = new QWidget;
    settingsSheet_ = SorvelSheetHost::present(this, content, [self] {
        if (self)
            self->settingsSheetClosed();
    });
    settingsSheet_->setObjectName(QStringLiteral("subject.settingsSheet"));
    settingsSheet_->setAccessibleName(localized("Subject settings"));
}

void SubjectReviewView::settingsSheetClosed()
{
    settingsSheet_ = nullptr;
    ++settingsDismissals_;
    refreshContent();
    settingsSheetDismissed();
}

void SubjectReviewView::settingsSheetDismissed()
{
    if (subjectDeleted_ && workspaceActions_.onGoDashboard)
        workspaceActions_.onGoDashboard();
}

void SubjectReviewView::setShowingPlanUpdated(bool showing)
{
    if (showingPlanUpdated_ == showing)
        return;
    showingPlanUpdated_ = showing;
    const MotionTransition bannerMotion{.curve = Theme::Motion::standard(), .edge = MotionEdge::top};
    if (showing) {
        banner_ = new QWidget(this);
        auto* inset = new QVBoxLayout(banner_);
        inset->setContentsMargins(16, 0, 16, 10);
        inset->addWidget(new PlanUpdatedBanner([this] { setShowingPlanUpdated(false); }, banner_));
        topBar_->addWidget(banner_);
        if (isVisible()) {
            banner_->show();
            enterWithMotion(banner_, bannerMotion);
        }
    } else if (banner_) {
        topBar_->removeWidget(banner_);
        leaveWithMotion(banner_, bannerMotion);
        banner_ = nullptr;
    }
}

void SubjectReviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // After the current event: the opening may present a sheet.
    QMetaObject::invokeMethod(this, &SubjectReviewView::appear, Qt::QueuedConnection);
    // The control that opened the workspace went with its screen, and Qt handed the keyboard to the
    // first control in the chain, a tab: the place takes it instead, as it does from a place that goes.
    landInThePlaceLater(true);
}

void SubjectReviewView::landInThePlaceLater(bool onlyFromThisView)
{
    QMetaObject::invokeMethod(
        this,
        [this, onlyFromThisView] {
            const QWidget* focus = QApplication::focusWidget();
            if (!content_ || !content_->isVisible() || (focus && content_->isAncestorOf(focus)))
                return;
            // A sheet the place presented as it came (a first visit's tutorial) keeps the keyboard.
            if (focus && SorvelSheetHost::containing(focus))
                return;
            if (onlyFromThisView && !(focus && isAncestorOf(focus)))
                return;
            KeyboardConventions::landIn(content_);
        },
        Qt::QueuedConnection);
}

void SubjectReviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        viewModel_->cancelLoads();
}

void SubjectReviewView::appear()
{
    if (!isVisible())
        return;
    const QDateTime now = clock_->now();
    if (viewModel_->loaded()) {
        viewModel_->refreshCountsIfStale(now);
    } else {
        viewModel_->setLoaded(true);
        viewModel_->load(now);
    }
    if (const auto opening = viewModel_->takeOpeningOverlay())
        selectTab(opening->landing.kind == SubjectLanding::Kind::settings ? SubjectTab::settings : SubjectTab::chat,
                  opening->payload);
    if (const auto leave = chat_.restoreAfterPop())
        selectTab(leave->tab, leave->payload);
}

} // namespace sorvel
