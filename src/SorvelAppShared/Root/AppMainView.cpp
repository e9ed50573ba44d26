/*
 * Lays out the signed-in window as a sidebar menu beside a detail area, and keeps the screens of
 * that area in step with the router's path. Menu choices and screen callbacks change the router;
 * its signal comes back through routerChanged to reconcile, which keeps the matching front of the
 * stack and builds the rest. The dashboard lies under those screens and is not one of them, and
 * the account settings are a page beside the stack that navigation closes. Without a session at
 * construction a loading label is all that is built, so several methods test their widgets first.
 */
#include "SorvelAppShared/Root/AppMainView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"
#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Root/AppNavigationMenu.h"
#include "SorvelAppShared/Root/MainKeyboard.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/Root/SupportLauncherOverlay.h"
#include "SorvelAppShared/TabHosts/SubjectTabHosts.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureContracts/Chat/SessionDrafts.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelFeatureDashboard/DashboardView.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"
#include "SorvelFeatureQuizzes/QuizResultsView.h"
#include "SorvelFeatureReviewShell/Views/SubjectReviewView.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceComposer.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelFeatureSettings/Views/ChatSettingsView.h"
#include "SorvelFeatureSettings/Views/SettingsView.h"
#include "SorvelFeatureSubjects/NewSubjectSheet.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString localized(const char* text) { return QCoreApplication::translate("Navigation", text); }

// Whether the screen built for `built` can stand for `route` at the same position.
bool sameIdentity(const Route& built, const Route& route)
{
    const auto isDashboard = [](const Route& r) { return r.as<Route::Dashboard>() || r.as<Route::Library>(); };
    // Library stands for the dashboard, so a path entry that changes from one to the other keeps
    // its screen. A dashboard never matches any other kind of route.
    if (isDashboard(built) || isDashboard(route))
        return isDashboard(built) && isDashboard(route);
    if (const auto* results = built.as<Route::QuizResults>()) {
        const auto* other = route.as<Route::QuizResults>();
        return other && other->reference == results->reference;
    }
    // Subjects and assessments compare by all their values. Subject "abc" on home and "abc" on
    // documents are therefore two identities, and a path that swaps one for the other gets a new
    // workspace.
    return built == route;
}

QWidget* centred(QWidget* content, int maximumWidth)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    addCentredColumn(row, content, maximumWidth);
    return page;
}

} // namespace

AppMainView::AppMainView(AppEnvironment* environment, Binding<bool> showingSupport, QWidget* parent)
    : QWidget(parent), environment_(environment), showingSupport_(std::move(showingSupport))
{
    setObjectName(QStringLiteral("app.main"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no session the constructor ends at the label: no router connection, menu or stack is
    // made. This is why currentScreen, signOutButton, setShowingSettings and the sheet methods
    // check for those parts before they use them.
    if (!environment_->sessionScope()) {
        auto* loading = new QLabel(localized("Loading…"), this);
        loading->setObjectName(QStringLiteral("app.main.loading"));
        loading->setAlignment(Qt::AlignCenter);
        layout->addWidget(loading);
        return;
    }
    build();
}

// Order matters here. The menu, the back button, the stack and the dashboard must stand before
// reconcile runs, because it uses them unchecked, and the router is connected after them so that a
// signal cannot arrive at a half-built view.
void AppMainView::build()
{
    const std::shared_ptr<SessionScope> scope = environment_->sessionScope();
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("app.split"));
    split->setChildrenCollapsible(false);
    layout()->addWidget(split);
    launcher_ = new SupportLauncherOverlay(this, split, true, [this] {
        // The binding may come without a setter; the launcher's request then does nothing.
        if (showingSupport_.set)
            showingSupport_.set(true);
    });

    menu_ = new AppNavigationMenu(scope.get(), [this](const AppNavigationAction& action) { perform(action); });
    menu_->setMinimumWidth(240);
    menu_->setMaximumWidth(300);
    split->addWidget(menu_);

    detail_ = new QStackedWidget;
    detail_->setObjectName(QStringLiteral("app.detail"));
    split->addWidget(detail_);
    // Index 1 is the detail area: it takes the extra width as the window grows, while the menu
    // stays between 240 and 300. The sizes set next are the starting share, 260 for the menu and
    // 1100 for the detail.
    split->setStretchFactor(1, 1);
    split->setSizes({260, 1100});

    stackPage_ = new QWidget;
    auto* stackLayout = new QVBoxLayout(stackPage_);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    back_ = new SorvelButton(localized("Back"), SorvelTextButtonStyle{});
    back_->setObjectName(QStringLiteral("nav.back"));
    KeyboardConventions::markNavigation(back_);
    back_->setSymbol(QStringLiteral("chevron.left"));
    // The way back asks about unsaved work first, and the answer may come later, when this view
    // has gone or the path has been emptied by something else. So the path is read inside the
    // callback: [subject, quiz results] becomes [subject], and an empty path is left alone.
    connect(back_, &QAbstractButton::clicked, this, [this] {
        environment_->leaveAskingFirst(LeaveReach::screens, [self = QPointer(this)] {
            if (!self)
                return;
            AppRouter& router = self->environment_->router();
            if (!router.path().isEmpty())
                router.setPath(router.path().first(router.path().size() - 1));
        });
    });
    stackLayout->addWidget(back_, 0, Qt::AlignLeft);
    stack_ = new QStackedWidget;
    stack_->setObjectName(QStringLiteral("app.navigationStack"));
    stackLayout->addWidget(stack_, 1);
    detail_->addWidget(stackPage_);

    root_ = makeDashboard();
    stack_->addWidget(root_);
    // The keyboard helper gets a function rather than a widget, since the screen on show changes
    // with the path and the settings.
    keyboard_ = new MainKeyboard(this, menu_, [this] { return currentScreen(); });

    AppRouter& router = environment_->router();
    // The present path is noted before connecting, so that a later signal without a path change is
    // ignored. Screens for a path that was set before this view existed come from the direct call
    // to reconcile below, as no signal will announce them.
    seenPath_ = router.path();
    connect(&router, &AppRouter::changed, this, &AppMainView::routerChanged);
    connect(&router, &AppRouter::subjectAskedAgain, this, &AppMainView::subjectAskedAgain);
    reconcile();
    refreshSupportLauncher();
}

bool AppMainView::focusNextPrevChild(bool next)
{
    // The keyboard helper has the first say on Tab and Shift+Tab; Qt's own focus chain is used
    // when it declines, and also while the view has no helper because it shows the loading label.
    return (keyboard_ && keyboard_->moveFocus(next)) || QWidget::focusNextPrevChild(next);
}

void AppMainView::setAppState(AppStateSource* appState)
{
    appState_ = appState;
    if (!appState_ || !root_)
        return;
    // The dashboard is the connection's context object, so the connection ends with it. Quiz
    // results, assessments and the settings read appState_ as they are built and make their own
    // connections there.
    connect(appState_, &AppStateSource::phaseChanged, root_, [root = root_](ScenePhase phase) {
        if (phase == ScenePhase::active)
            root->applicationBecameActive();
    });
}

void AppMainView::refreshSupportLauncher()
{
    const std::shared_ptr<SessionScope> scope = environment_->sessionScope();
    if (!launcher_ || !scope)
        return;
    // A binding without a getter counts as support not being on show. The value is read at this
    // call and not watched, so the launcher follows a change of the binding or of support's
    // availability at the next call.
    const bool showing = showingSupport_.get && showingSupport_.get();
    launcher_->refresh(scope->isSupportAvailable() && !showing, &scope->supportViewModel(),
                       scope->dependencies().infra.userDefaults);
}

SorvelButton* AppMainView::signOutButton() const
{
    // Found by its object name inside the menu: renaming the button there makes this answer null.
    return menu_ ? menu_->findChild<SorvelButton*>(QStringLiteral("nav.signOut")) : nullptr;
}

NewSubjectSheet* AppMainView::newSubjectSheet() const
{
    return newSubjectSheet_ ? qobject_cast<NewSubjectSheet*>(newSubjectSheet_->sheet()) : nullptr;
}

QWidget* AppMainView::chatSettingsSheet() const { return chatSettingsSheet_ ? chatSettingsSheet_->sheet() : nullptr; }

QList<QWidget*> AppMainView::pushedScreens() const
{
    QList<QWidget*> widgets;
    // In path order, the bottom screen first. The dashboard beneath them and the settings page are
    // not part of this list.
    for (const Screen& screen : screens_)
        widgets << screen.widget;
    return widgets;
}

QWidget* AppMainView::currentScreen() const
{
    if (!detail_)
        return nullptr;
    // While the settings are open the stack still has a current widget of its own behind them, so
    // the flag has to be asked before the stack.
    return showingSettings_ ? settingsPage_ : stack_->currentWidget();
}

void AppMainView::perform(const AppNavigationAction& action)
{
    // Decides just whether unsaved work is asked about; go carries the action out in both cases. A
    // new kind of action needs a place in both switches.
    switch (action.kind) {
    case AppNavigationAction::Kind::newSubject:
    case AppNavigationAction::Kind::chatSettings:
    case AppNavigationAction::Kind::settings:
    case AppNavigationAction::Kind::signOut:
        // Over the screen on show (a sheet, the settings beside the kept screens), or a way of its own.
        return go(action);
    case AppNavigationAction::Kind::subject:
    case AppNavigationAction::Kind::file:
    case AppNavigationAction::Kind::dashboard:
        break;
    }
    // The places of the sidebar replace the screen on show: what it holds unsaved is asked about first.
    environment_->leaveAskingFirst(LeaveReach::screens, [self = QPointer(this), action] {
        if (self)
            self->go(action);
    });
}

void AppMainView::go(const AppNavigationAction& action)
{
    AppRouter& router = environment_->router();
    switch (action.kind) {
    case AppNavigationAction::Kind::subject:
        setShowingSettings(false);
        router.showSubject(action.subjectId, SubjectTab::home, std::nullopt);
        break;
    case AppNavigationAction::Kind::file: {
        setShowingSettings(false);
        // The same file asked for again, its reader closed meanwhile (a hand-off to the chat, Back):
        // the path does not change and the shown workspace would take the same payload as applied
        // already, so the workspace it names is made anew and opens the file.
        const QList<Route> requested{Route(Route::Subject{action.subjectId, SubjectTab::documents, action.payload})};
        // The payload takes part in the comparison, so another file of the same subject goes
        // through the router as usual. For the same file, reconcile would find one matching screen
        // and keep it; the flag lowers that from 1 to 0 and the workspace is built again. It is
        // called directly because an unchanged path would make routerChanged return early.
        if (router.path() == requested) {
            router.setSelectedMainTab(AppMainTab::study);
            reopensTop_ = true;
            reconcile();
            break;
        }
        router.showSubject(action.subjectId, SubjectTab::documents, action.payload);
        break;
    }
    case AppNavigationAction::Kind::dashboard:
        // Closed here and not left to routerChanged: when the path is already empty, going to the
        // root changes nothing in it, and the settings would stay in front of the dashboard.
        setShowingSettings(false);
        router.returnToRoot();
        break;
    case AppNavigationAction::Kind::newSubject:
        showNewSubject();
        break;
    case AppNavigationAction::Kind::chatSettings:
        showChatSettings();
        break;
    case AppNavigationAction::Kind::settings:
        setShowingSettings(true);
        break;
    case AppNavigationAction::Kind::signOut:
        signOut();
        break;
    }
}

void AppMainView::routerChanged()
{
    const QList<Route>& path = environment_->router().path();
    // The path is what counts: a signal that comes without a change of path neither closes the
    // settings nor touches the screens. The new path is noted before the work below, so a repeated
    // signal for it returns at once.
    if (path == seenPath_)
        return;
    seenPath_ = path;
    // Anything that navigates brings the stack back from the account settings.
    setShowingSettings(false);
    reconcile();
}

void AppMainView::subjectAskedAgain(const Route& route)
{
    setShowingSettings(false);
    // The workspace on show was made for this very route but may have moved to another place since.
    const auto* subject = route.as<Route::Subject>();
    // Only the top screen is looked at. When it is not a workspace, or there is none, closing the
    // settings is all that happens.
    auto* workspace = screens_.isEmpty() ? nullptr : qobject_cast<SubjectReviewView*>(screens_.last().widget);
    if (subject && workspace)
        workspace->selectTab(subject->tab, subject->payload);
}

void AppMainView::reconcile()
{
    const QList<Route>& path = environment_->router().path();
    const QWidget* before = stack_->currentWidget();
    // Counts how many built screens, from the bottom up, still fit the path. With screens [A, B,
    // C] and the path [A, D], keep is 1: B and C are taken down and D is built. A kept screen is
    // the same widget, so its state survives.
    qsizetype keep = 0;
    while (keep < screens_.size() && keep < path.size() && sameIdentity(screens_.at(keep).route, path.at(keep)))
        ++keep;
    // The flag is cleared on every pass, used or not, so one request cannot rebuild a screen at
    // some later navigation. It takes effect only when the whole path would be kept, and then
    // gives up just the top screen.
    if (std::exchange(reopensTop_, false) && keep == path.size() && keep > 0)
        --keep;
    for (qsizetype index = keep; index < screens_.size(); ++index) {
        // Removing a widget from a QStackedWidget does not delete it. The deletion waits for the
        // event loop because a callback of this very screen may have led here and may still be
        // running.
        stack_->removeWidget(screens_.at(index).widget);
        screens_.at(index).widget->deleteLater();
    }
    // keep is never more than the present size, so this only shortens the list. The filler value
    // is never stored; it is given because Route has no default constructor, which the
    // one-argument resize would need.
    screens_.resize(keep, Screen{Route(Route::Dashboard{}), nullptr});
    // A kept screen may have been built for a route that differs from the present one, as with
    // library and dashboard, so its record is brought up to the path.
    for (qsizetype index = 0; index < keep; ++index)
        screens_[index].route = path.at(index);
    for (qsizetype index = keep; index < path.size(); ++index) {
        QWidget* widget = makeScreen(path.at(index));
        stack_->addWidget(widget);
        screens_.append(Screen{path.at(index), widget});
    }
    // Left for another screen, the dashboard keeps the control the learner left it from.
    if (before == root_ && !screens_.isEmpty())
        if (QWidget* focus = QApplication::focusWidget(); focus && root_->isAncestorOf(focus))
            dashboardLeftFrom_ = focus;
    stack_->setCurrentWidget(screens_.isEmpty() ? static_cast<QWidget*>(root_) : screens_.last().widget);
    // Come back to, the dashboard lands where the learner left it (the play or the card that opened
    // the screen that went), its page as it was; with that control gone it opens as it first did.
    QWidget* returnTo = nullptr;
    // The test of the earlier widget keeps the focus alone when the dashboard was already on show.
    // The remembered control is taken out as it is read, so it serves one return. isVisibleTo asks
    // about visibility within the dashboard, whatever the state of the window around it.
    if (before && before != root_ && stack_->currentWidget() == root_) {
        returnTo = std::exchange(dashboardLeftFrom_, nullptr);
        if (!returnTo || !returnTo->isVisibleTo(root_) || !returnTo->isEnabled())
            KeyboardConventions::openAgain(root_);
    }
    back_->setVisible(!path.isEmpty());
    // Named by where it leads, so a screen's own way back ("< Flashcards") below it is not a second
    // "Back" that means something else.
    back_->setText(path.size() == 1 ? localized("Dashboard") : localized("Back"));
    back_->setAccessibleName(path.size() == 1 ? localized("Back to the dashboard") : localized("Back"));
    // The last entry decides the marked subject. Quiz results and assessments name theirs too, so
    // the menu keeps the subject marked while one of them is open; an empty path clears the mark.
    menu_->setCurrentSubjectId(path.isEmpty() ? std::nullopt : path.last().setId());
    if (launcher_)
        launcher_->relayout();
    if (keyboard_)
        keyboard_->screenChanged(returnTo);
}

QWidget* AppMainView::makeScreen(const Route& route)
{
    if (const auto* results = route.as<Route::QuizResults>()) {
        // Copied, because results points into the route that was passed in, and the callback below
        // runs long after this method has returned.
        const QString setId = results->reference.setId;
        auto* view = new QuizResultsView({
            .repository = environment_->sessionScope()->dependencies().repositories.quizzesRepository,
            .reference = results->reference,
            .onBackToTasks = [this, setId] { environment_->router().showSubject(setId, SubjectTab::home, std::nullopt); },
            .imageSource = {.fetcher = FeatureDependencyFactory::makeUrlFetcher()},
        });
        // The view is the context object, so the connection goes when reconcile deletes the view.
        if (appState_)
            connect(appState_, &AppStateSource::phaseChanged, view, [view](ScenePhase phase) {
                if (phase == ScenePhase::active)
                    view->applicationBecameActive();
            });
        return view;
    }
    if (const auto* subject = route.as<Route::Subject>())
        return makeSubjectWorkspace(*subject);
    if (const auto* assessment = route.as<Route::Assessment>())
        return makeAssessmentHost(*assessment);
    // A dashboard or library entry inside the path gets a dashboard of its own, apart from the one
    // at the bottom of the stack.
    return makeDashboard();
}

DashboardView* AppMainView::makeDashboard()
{
    // Held weakly so that the dashboard's callbacks do not keep a session alive after it ends. The
    // plan panel then gets no page for a subject, which its factory below reports as null.
    const std::weak_ptr<SessionScope> weak = environment_->sessionScope();
    DashboardView::Actions actions{
        .onOpenSubject =
            [this](const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
                environment_->router().push(Route(Route::Subject{setId, tab, payload}));
            },
        .onStartAssessment = {},
        .onNewSubject = [this] { showNewSubject(); },
    };
    auto* dashboard = new DashboardView(environment_->sessionScope()->featureDependencyFactory()->makeDashboardDependencies(),
                                        std::move(actions));
    // The plan panel's subject page is the subject's plan home in its sheet form; asking about a
    // task opens the subject's tutor on the task's file.
    const QPointer<AppMainView> self(this);
    dashboard->setPlanPanelHost({
        .subjectPlan = [weak](const PlannerHomeSubjectSummary& subject, PlanSheetView* sheet) -> QWidget* {
            const auto scope = weak.lock();
            if (!scope)
                return nullptr;
            const SubjectWorkspaceDependencies dependencies = scope->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
            return new PlanHomeView({.dependencies = dependencies.planDependencies,
                                     .setId = subject.subjectId,
                                     .documentsDependencies = dependencies.documentsDependencies,
                                     .presentation = PlanHomePresentation::sheet,
                                     .sheet = sheet,
                                     .platform = {.model = {.clock = dependencies.clock},
                                                  .reading = {.clock = dependencies.clock}}});
        },
        .subjectLine = {},
        .askAbout = [self](const QString& setId, const std::optional<QString>& fileHash, const std::optional<QString>& fileName) {
            if (!self)
                return;
            SubjectTabPayload payload;
            payload.fileHash = fileHash;
            // The name travels only with the hash of its file; a name without a hash is dropped.
            if (fileHash)
                payload.chatAttachmentLabel = fileName;
            // The chat about the task's file is opened anew: a question left unsent in the subject's
            // chat goes with the chat it replaces, so the learner is asked first.
            const std::shared_ptr<SessionScope> scope = self->environment_->sessionScope();
            const std::shared_ptr<SessionDrafts> drafts = scope ? scope->featureDependencyFactory()->drafts() : nullptr;
            const std::optional<SubjectChatOpening> panel = drafts ? drafts->chatPanel(setId) : std::nullopt;
            // There is something to lose only when all three hold: a chat of this subject is known
            // to the drafts, this payload would replace it, and it holds typed text. Without a
            // session or drafts the panel is absent and the result is false.
            const bool drops = panel && panel->replacedBy(payload) && panel->holdsTyping();
            LeaveQuestion::of(self)->askBeforeDropping(
                [self, setId, payload] {
                    // Tested again, since the learner's answer can arrive after the view has gone.
                    if (self)
                        self->environment_->router().push(Route(Route::Subject{setId, SubjectTab::chat, payload}));
                },
                drops, QCoreApplication::translate("Session", "A question you typed and did not send is not kept."));
        },
    });
    return dashboard;
}

QWidget* AppMainView::makeSubjectWorkspace(const Route::Subject& subject)
{
    const std::shared_ptr<SessionScope> scope = environment_->sessionScope();
    SubjectWorkspaceDependencies dependencies = scope->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
    // Links of the app's own scheme in the tutor's answers go where incoming links go.
    dependencies.chatDependencies.openAppLink = [self = QPointer<AppMainView>(this)](const QUrl& link) {
        if (self)
            self->environment_->handleIncomingURL(link);
    };
    const std::weak_ptr<SessionScope> weak = scope;
    const QPointer<AppMainView> self(this);
    // The places reach the session's upload sessions only while the session lasts.
    const auto withUploads = [weak](auto make) {
        // Turns a factory that takes a context and the upload sessions into one that takes the
        // context alone. The generic parameter lets one wrapper serve the differing context types.
        // The lock holds the session for the length of the building call, and after the session's
        // end the answer is null. The settings place uses no uploads and is not wrapped.
        return [weak, make](const auto& context) -> QWidget* {
            const auto owner = weak.lock();
            return owner ? make(context, owner->uploadSessions()) : nullptr;
        };
    };
    // Each factory copies the dependencies at this point. The link handler therefore has to be set
    // above, or the copies would lack it, and the move into the composer has to stay below, or
    // they would copy emptied values.
    SubjectTabFactories factories{
        .makeHome = withUploads([dependencies](const SubjectHomeTabContext& context, UploadSessions& uploads) {
            return makeHomeTabHost(context, dependencies, uploads);
        }),
        .makeDocuments = withUploads([dependencies](const SubjectDocumentsTabContext& context, UploadSessions& uploads) {
            return makeDocumentsTabHost(context, dependencies, uploads);
        }),
        .makeFlashcards = withUploads([dependencies](const SubjectFlashcardsTabContext& context, UploadSessions& uploads) {
            return makeFlashcardsTabHost(context, dependencies, uploads);
        }),
        .makeQuizzes = withUploads([dependencies](const SubjectQuizzesTabContext& context, UploadSessions& uploads) {
            return makeQuizzesTabHost(context, dependencies, uploads);
        }),
        .makeSettings = [dependencies](const SubjectSettingsTabContext& context) {
            return makeSettingsTabHost(context, dependencies);
        },
        .makeChat = withUploads([dependencies, weak](const SubjectChatContext& context, UploadSessions& uploads) {
            // The tree of the session while it lasts, the empty tree afterwards.
            LibraryTreeProvider libraryTree = [weak](const std::function<void(const LibraryTree&)>& receive) {
                // The receiver is called in both cases, so a chat that outlives the session gets
                // an answer rather than none.
                if (const auto owner = weak.lock())
                    owner->currentLibraryTree()(receive);
                else
                    receive(LibraryTree::empty());
            };
            return makeChatTabHost(context, dependencies, uploads, std::move(libraryTree));
        }),
    };
    // These go through the router and not straight to the stack, so the path stays the one record
    // of what is open, and the screens follow from it. Each checks the view first, as a workspace
    // callback may come late.
    SubjectWorkspaceNavigationActions actions{
        .onOpenQuizResults =
            [self](const QuizCompletionReference& reference) {
                if (self)
                    self->environment_->router().push(Route(Route::QuizResults{reference}));
            },
        .onGoDashboard =
            [self] {
                if (self)
                    self->environment_->router().returnToRoot();
            },
        .onOpenSubject =
            [self](const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
                if (self)
                    self->environment_->router().push(Route(Route::Subject{setId, tab, payload}));
            },
    };
    // Taken out before the dependencies are moved into the composer; reading it from them
    // afterwards would find a moved-from value.
    const std::shared_ptr<Clock> clock = dependencies.clock;
    const SubjectWorkspaceComposer composer(std::move(dependencies));
    return new SubjectReviewView(composer.makeInput(subject.setId, subject.tab, subject.payload, actions, factories), clock);
}

QWidget* AppMainView::makeAssessmentHost(const Route::Assessment& assessment)
{
    const SubjectWorkspaceDependencies dependencies =
        environment_->sessionScope()->featureDependencyFactory()->makeSubjectWorkspaceDependencies();
    const QPointer<AppMainView> self(this);
    const QString setId = assessment.setId;
    // The three ways out differ in what they ask of the router: exit dismisses the assessment,
    // continuing to study replaces it with the subject's home, and the excerpt hand-off pushes the
    // chat. As long as the assessment's route keeps its place in the path, reconcile keeps this
    // host and its state under the chat.
    AssessmentSessionHost::Actions actions{
        .onExit =
            [self] {
                if (self)
                    self->environment_->router().dismissAssessment();
            },
        .onContinueStudying =
            [self, setId](const SubjectTabPayload& payload) {
                if (self)
                    self->environment_->router().pushReplacingAssessment(Route(Route::Subject{setId, SubjectTab::home, payload}));
            },
        .onExcerptHandoff =
            [self, setId](const SubjectTabPayload& payload) {
                if (self)
                    self->environment_->router().push(Route(Route::Subject{setId, SubjectTab::chat, payload}));
            },
        .onProgressResetGeneration = {},
    };
    auto* host = new AssessmentSessionHost(dependencies.quizDependencies, dependencies.planDependencies,
                                           dependencies.chatDependencies, dependencies.documentsDependencies, setId,
                                           assessment.request, std::move(actions),
                                           {.clock = dependencies.clock, .random = RandomSource::system(),
                                            .fetcher = dependencies.urlFetcher,
                                            .drafts = dependencies.drafts ? dependencies.drafts->subjectChats(setId) : nullptr});
    // The host is told of both directions, unlike the other screens, which hear only of becoming
    // active. Inactive and background both count as not active here.
    if (appState_)
        connect(appState_, &AppStateSource::phaseChanged, host,
                [host](ScenePhase phase) { host->setApplicationActive(phase == ScenePhase::active); });
    return host;
}

void AppMainView::setShowingSettings(bool showing)
{
    // With nothing to change, the menu's mark is still set again from the flag, so it cannot
    // differ from the page on show. This is also the way out for a view that was never built.
    if (!detail_ || showingSettings_ == showing) {
        if (menu_)
            menu_->setSettingsSelected(showingSettings_);
        return;
    }
    // Set before the keyboard helper is told at the end, because currentScreen chooses between the
    // settings and the stack by this flag.
    showingSettings_ = showing;
    menu_->setSettingsSelected(showing);
    if (showing) {
        const std::shared_ptr<SessionScope> scope = environment_->sessionScope();
        // Made anew at each opening and deleted at closing, so nothing of the page carries over
        // from one visit to the next. It receives the session's support view model, which lives on
        // with the session.
        auto* settings = new SettingsView(scope->featureDependencyFactory()->makeSettingsDependencies(),
                                          scope->supportViewModel(), scope->isSupportAvailable(),
                                          // A deletion may answer after the screen closed; this view may be
                                          // gone too. The account has gone: nothing is left to ask about.
                                          [self = QPointer(this)] {
                                              if (self)
                                                  self->environment_->signOut();
                                          });
        if (appState_)
            connect(appState_, &AppStateSource::phaseChanged, settings, [settings](ScenePhase phase) {
                if (phase == ScenePhase::active)
                    settings->applicationBecameActive();
            });
        // The screen sets no title of its own; the window names it, above the column.
        auto* titled = new QWidget;
        auto* column = new QVBoxLayout(titled);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* title = new ThemedText(localized("Account Settings"),
                                     [] { return T::font(T::TextStyle::title2, T::Design::default_, T::Weight::bold); },
                                     C::textPrimary(), titled);
        title->setObjectName(QStringLiteral("app.settings.title"));
        title->setWrap(false);
        auto* titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(24, 16, 24, 0);
        titleRow->addWidget(title);
        column->addLayout(titleRow);
        column->addWidget(settings, 1);
        settingsPage_ = centred(titled, 900);
        settingsPage_->setObjectName(QStringLiteral("app.settings"));
        detail_->addWidget(settingsPage_);
        detail_->setCurrentWidget(settingsPage_);
    } else {
        // The stack's page is made current before the settings page is removed, so that
        // QStackedWidget does not choose a replacement itself. Removal leaves the widget
        // undeleted, hence the deferred deletion, which also lets a handler inside the settings
        // finish first.
        detail_->setCurrentWidget(stackPage_);
        detail_->removeWidget(settingsPage_);
        settingsPage_->deleteLater();
        settingsPage_ = nullptr;
    }
    launcher_->relayout();
    if (keyboard_)
        keyboard_->screenChanged();
}

void AppMainView::showNewSubject()
{
    // One sheet at a time: a second request while it is up does nothing.
    if (newSubjectSheet_ || !detail_)
        return;
    const QPointer<AppMainView> self(this);
    const auto close = [self] {
        if (self && self->newSubjectSheet_)
            self->newSubjectSheet_->dismiss();
    };
    auto* sheet = new NewSubjectSheet(
        environment_->sessionScope()->newSubjectViewModel(),
        [self, close](const NewSubjectViewModel::Outcome& outcome) {
            if (!self)
                return;
            // The choice is just noted here and pushed by the callback that runs when the sheet
            // has gone. A new subject opens on its documents with a payload that is present but
            // empty, which a route does not treat as equal to none; an existing one opens on its
            // home without any.
            self->routeAfterNewSubjectSheet_ = Route(Route::Subject{outcome.subject.id, SubjectTab::documents, SubjectTabPayload{}});
            close();
        },
        [self, close](const FlashcardSet& existing) {
            if (!self)
                return;
            self->routeAfterNewSubjectSheet_ = Route(Route::Subject{existing.id, SubjectTab::home, std::nullopt});
            close();
        });
    // The chosen subject opens once the sheet has gone, however it went.
    newSubjectSheet_ = SorvelSheetHost::present(this, sheet, [self, sheet = QPointer<NewSubjectSheet>(sheet)] {
        // Told before the check of this view, since the sheet may still be there when the view is
        // not.
        if (sheet)
            sheet->didDisappear();
        if (!self)
            return;
        // Cleared first, so that a new sheet can be opened again from here on. Taking the route
        // out as it is read means that a later sheet closed without a choice opens nothing.
        self->newSubjectSheet_ = nullptr;
        if (const auto route = std::exchange(self->routeAfterNewSubjectSheet_, std::nullopt))
            self->environment_->router().push(*route);
    });
}

void AppMainView::showChatSettings()
{
    if (chatSettingsSheet_ || !detail_)
        return;
    // The sheet's handle is assigned only further down, after the content exists, so the closing
    // callback reads the member when it runs instead of capturing a handle now.
    auto* content = new ChatSettingsView(environment_->sessionScope()->featureDependencyFactory()->makeSettingsDependencies(),
                                         [this] { chatSettingsSheet_.dismiss(); });
    content->setMinimumSize(560, 480);
    // It scrolls itself, so its hint says little of its height: it takes the room there is, and
    // shows its Save with it.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    chatSettingsSheet_ = presentTitledSheet(this, QStringLiteral("app.chatSettingsSheet"), QString(), content, {},
                                            SorvelSheetClose::inContent);
}

// Asks about unsaved work first. The account deletion in the settings calls the environment's
// signOut directly and skips that question.
void AppMainView::signOut() { environment_->signOutAskingFirst(); }

} // namespace sorvel
