// The documents place of the demo subject offscreen, driven by mouse and keys: the home beside the
// chats, what its rows and sheets open, the reader's hand-offs and payloads.
#include "SorvelAppShared/Documents/DocumentsHomeModel.h"
#include "SorvelAppShared/Documents/DocumentsHomeView.h"
#include "SorvelAppShared/Documents/DocumentsTabView.h"
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelFeatureChat/ChatView/ChatView.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/Upload/UploadSessions.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

const QString demoSet = QStringLiteral("demo-set-1");
const QString demoFile = QStringLiteral("demo-file-hash");

// Each test runs in a demo session and calls open() before touching the tab. The helpers find
// widgets by object name and pump events while they wait.
class DocumentsTabTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        start().authSession()->enterDemoMode();
    }
    void TearDown() override
    {
        // The tab goes while the session scope it was built from still stands. Deferred deletions
        // are then delivered by hand, so widgets queued with deleteLater() are gone before the
        // base tears down.
        tab.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionFixture::TearDown();
    }

    // Builds the tab for the demo set, shows it and waits for the demo file's row. The reference
    // lasts until the next open() or TearDown(), as the fixture owns the tab.
    DocumentsTabView& open(std::optional<SubjectTabPayload> payload = std::nullopt)
    {
        const auto scope = environment->sessionScope();
        SubjectDocumentsTabContext context{
            .setId = demoSet,
            .payload = std::move(payload),
            .onSelectTab = [this](SubjectTab place, const std::optional<SubjectTabPayload>& with) {
                // Requests to leave for another place are only recorded here; no navigation
                // follows.
                selected << std::pair{place, with};
            },
        };
        tab = std::make_unique<DocumentsTabView>(DocumentsTabInputs{
            .context = context,
            .dependencies = scope->featureDependencyFactory()->makeSubjectWorkspaceDependencies(),
            .uploadViewModel = scope->uploadSessions().viewModelForSet(demoSet),
            .clock = clock,
            .random = std::make_shared<SeededRandom>(7),
            .deviceZone = QTimeZone::utc(),
            .pendingStore = &pending,
        });
        tab->resize(1300, 860);
        tab->show();
        // A function that returns a value can't use ASSERT_TRUE, so a failed wait is reported and
        // the test carries on with the tab.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        EXPECT_TRUE(processEventsUntil([&] { return fileRowShown(); })) << "the demo file is listed";
        return *tab;
    }

    bool fileRowShown() const { return shownWidget(QStringLiteral("documents.file.open.") + demoFile) != nullptr; }

    // A click where the learner sees the widget: it must be the widget the window finds there.
    void clickShown(const QString& name)
    {
        QWidget* widget = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (widget = shownWidget(name)) != nullptr; })) << name.toStdString();
        QWidget* window = widget->window();
        const QPoint at = widget->mapTo(window, widget->rect().center());
        QWidget* hit = window->childAt(at);
        // A hit on a descendant counts, such as a label inside a button. A null hit passes too:
        // childAt() finds no child when the widget is itself the window. The message can read the
        // hit's class because a failure implies it isn't null.
        ASSERT_TRUE(!hit || hit == widget || widget->isAncestorOf(hit))
            << name.toStdString() << " is covered by " << hit->metaObject()->className();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        // The condition never holds, so this call just gives the click's follow-up events up to 5
        // ms.
        processEventsUntil([] { return false; }, std::chrono::milliseconds(5));
    }

    // Gives null if the widget doesn't appear in time, so callers must check the result.
    QWidget* waitShown(const QString& name)
    {
        QWidget* widget = nullptr;
        processEventsUntil([&] { return (widget = shownWidget(name)) != nullptr; });
        return widget;
    }

    // Declared before the tab, which keeps its address: members are destroyed in reverse order, so
    // the store outlives the view.
    PendingGenerationsStore pending{nullptr, clock};
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
    std::unique_ptr<DocumentsTabView> tab;
};

TEST_F(DocumentsTabTest, TheHomeStandsBesideTheChatsWithItsControlsInReach)
{
    DocumentsTabView& place = open();
    EXPECT_EQ(place.currentScreen()->objectName(), QStringLiteral("documents.split"));
    EXPECT_NE(waitShown(QStringLiteral("chat.threads")), nullptr);
    // At a width of 1300 the home should take about 715 pixels, give or take 26.
    EXPECT_NEAR(double(place.home()->width()) / place.width(), 0.55, 0.02);
    clickShown(QStringLiteral("documents.uploadPDFs"));
    EXPECT_NE(waitShown(QStringLiteral("upload.choose")), nullptr);
}

} // namespace
