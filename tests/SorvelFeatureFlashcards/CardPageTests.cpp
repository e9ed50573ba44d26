// The card page: its text, the rule that decides when it loads again, and the real web engine
// offscreen showing it, switching appearance, and refusing what hostile card HTML asks for.
#include "CardWebEngineTesting.h"
#include "UrlCatcher.h"

#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/CardRendering/CardPage.h"
#include "SorvelFeatureFlashcards/CardRendering/CardWebSurface.h"
#include "SorvelFeatureFlashcards/CardRendering/FlashcardHTMLPreview.h"
#include "SorvelFeatureFlashcards/CardRendering/OcclusionCardFace.h"
#include "support/Mocks/FlashcardMediaRepositoryMock.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGraphicsEffect>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using Theme::ColorScheme;

namespace {

// The page as the product describes it, its marks filled in here.
QString filledTemplate(const QString& card, const QString& motion, ColorScheme scheme)
{
    QFile file(QStringLiteral(SORVEL_CARD_PAGE_FIXTURE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString page = QString::fromUtf8(file.readAll());
    page.chop(1); // the file's closing line feed
    namespace C = Theme::Colors;
    namespace A = Theme::Annotations;
    const auto rgba = Theme::WebPalette::rgba;
    for (const auto& [token, name] : {std::pair{&C::textPrimary, "textPrimary"}, {&C::border, "border"},
                                      {&C::surfaceMuted, "surfaceMuted"}, {&C::accentText, "accentText"},
                                      {&C::accentTint, "accentTint"}}) {
        page.replace(QStringLiteral("{{%1 light}}").arg(name), rgba(token(), ColorScheme::light));
        page.replace(QStringLiteral("{{%1 dark}}").arg(name), rgba(token(), ColorScheme::dark));
    }
    page.replace("{{markerText 0.7}}", rgba(A::markerText().opacity(0.7), ColorScheme::light));
    page.replace("{{marker 0.18}}", rgba(A::marker().opacity(0.18), ColorScheme::light));
    page.replace("{{marker 0.1}}", rgba(A::marker().opacity(0.1), ColorScheme::light));
    page.replace("{{markerText}}", rgba(A::markerText(), ColorScheme::light));
    page.replace("{{marker}}", rgba(A::marker(), ColorScheme::light));
    // The mask fill's colour, opaque.
    page.replace("{{maskFill solid}}", rgba(A::maskFill(), ColorScheme::light).replace(",0.9)", ",1.0)"));
    page.replace("{{maskStroke}}", rgba(A::maskStroke(), ColorScheme::light));
    page.replace("{{fontFaces}}", Theme::Typography::webFontFaceCSS());
    page.replace("{{motion}}", motion);
    page.replace("{{scheme}}", scheme == ColorScheme::dark ? "sorvel-dark" : "sorvel-light");
    return page.replace("{{card}}", card);
}

// A white picture of that size as a "data:" address, as a figure card holds its picture.
QString whitePictureAddress(int width, int height)
{
    QImage figure(width, height, QImage::Format_RGB32);
    figure.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && figure.save(&buffer, "PNG"));
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

TEST(CardPage, IsTheTemplateWithItsMarksFilledIn)
{
    const struct {
        QString card;
        bool reduceMotion;
        ColorScheme scheme;
        const char* rootClass;
    } cases[] = {
        {"<p>What is <b>ATP</b>?</p>", false, ColorScheme::light, "<html class=\" sorvel-light\">"},
        {"", true, ColorScheme::dark, "<html class=\"fc-no-motion sorvel-dark\">"},
        // A card's own text is never taken for a mark.
        {"<p>{{scheme}} {{card}}</p>", false, ColorScheme::light, "<html class=\" sorvel-light\">"},
    };
    for (const auto& c : cases) {
        const QString page = CardPage::pageText(c.card, c.reduceMotion, c.scheme);
        EXPECT_EQ(page, filledTemplate(c.card, c.reduceMotion ? "fc-no-motion" : "", c.scheme));
        EXPECT_TRUE(page.contains(QLatin1String(c.rootClass)));
        EXPECT_TRUE(page.contains(QStringLiteral("<body>") + c.card + QStringLiteral("</body>")));
    }
    EXPECT_EQ(CardPage::appearanceScript(ColorScheme::dark),
              "document.documentElement.classList.toggle('sorvel-dark', true); "
              "document.documentElement.classList.toggle('sorvel-light', !true);");
}

TEST(CardPage, LoadsAgainOnlyForNewHTMLOrMotion)
{
    using A = CardPageCoordinator::Action;
    const struct {
        const char* html;
        bool reduceMotion;
        ColorScheme scheme;
        A action;
    } steps[] = {
        {"<p>a</p>", false, ColorScheme::light, A::load},                  // the first update loads
        {"<p>a</p>", false, ColorScheme::light, A::none},
        {"<p>a</p>", false, ColorScheme::dark, A::applyColorScheme},       // appearance alone: a script
        {"<p>a</p>", false, ColorScheme::dark, A::none},
        {"<p>a</p>", true, ColorScheme::dark, A::load},                    // motion alone reloads
        {"<p>b</p>", true, ColorScheme::light, A::load},
        {"", true, ColorScheme::light, A::load},                           // an empty card is a page too
        {"", true, ColorScheme::light, A::none},
    };
    CardPageCoordinator coordinator;
    EXPECT_EQ(coordinator.colorScheme(), ColorScheme::light);
    for (const auto& step : steps) {
        EXPECT_EQ(coordinator.update(step.html, step.reduceMotion, step.scheme), step.action) << step.html;
        EXPECT_EQ(coordinator.lastLoadedKey(), CardPage::loadKey(step.html, step.reduceMotion));
    }
    EXPECT_EQ(CardPage::loadKey("<p>x</p>", true), "20|1|<p>x</p>");
}

namespace {

// A card view on screen over the real web engine.
class CardEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto reason = cardWebEngineSkipReason())
            GTEST_SKIP() << reason->toStdString();
        ASSERT_TRUE(CardWebEngine::isAvailable()) << "the web engine module did not load";
        view = std::make_unique<CardHTMLView>();
        view->resize(640, 480);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    void TearDown() override
    {
        view.reset();
        ThemeEnvironment::shared().setSystemColorScheme(ColorScheme::light);
    }

    // Shows the card and waits until its page is loaded and read.
    void show(const QString& html)
    {
        QSignalSpy shown(view.get(), &CardHTMLView::pageShown);
        view->setHtml(html);
        ASSERT_TRUE(processEventsUntil([&] { return shown.count() > 0; }, std::chrono::seconds(20)))
            << "never shown: " << html.toStdString();
    }

    QVariant evaluate(const QString& script)
    {
        // Shared with the answer, which may come after a wait that gave up.
        const auto result = std::make_shared<std::optional<QVariant>>();
        view->surface()->runScript(script, [result](const QVariant& value) { *result = value; });
        EXPECT_TRUE(processEventsUntil([&] { return result->has_value(); }));
        return result->value_or(QVariant());
    }

    // A left click on the centre of the page's element with that id.
    void click(const QString& id)
    {
        const QJsonObject box = QJsonDocument::fromJson(
            evaluate(QStringLiteral("JSON.stringify(document.getElementById('%1').getBoundingClientRect())").arg(id))
                .toString()
                .toUtf8())
                                    .object();
        const QPoint centre(int(box["x"].toDouble() + box["width"].toDouble() / 2),
                            int(box["y"].toDouble() + box["height"].toDouble() / 2));
        QWidget* input = view->surface()->widget()->focusProxy();
        ASSERT_NE(input, nullptr);
        QTest::mouseClick(input, Qt::LeftButton, {}, centre);
    }

    std::unique_ptr<CardHTMLView> view;
};

} // namespace

// A card shown among controls, taking no keyboard of its own: Tab goes from control to control
// whenever its page renders (the engine makes the page's input widget only then), and a click in
// the page still gives it the keyboard, for copying.
TEST(CardEngine, ACardThatTakesNoKeyboardKeepsItsPageOutOfTabsRound)
{
    if (const auto reason = cardWebEngineSkipReason())
        GTEST_SKIP() << reason->toStdString();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"));
    auto* card = new CardHTMLView;
    auto* after = new QPushButton(QStringLiteral("After"));
    for (QWidget* part : {static_cast<QWidget*>(before), static_cast<QWidget*>(card), static_cast<QWidget*>(after)})
        column->addWidget(part);
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy shown(card, &CardHTMLView::pageShown);
    card->setHtml(QStringLiteral("<p>Mitochondria make ATP.</p>"));
    ASSERT_TRUE(processEventsUntil([&] { return shown.count() > 0 && card->surface()->widget()->focusProxy(); },
                                   std::chrono::seconds(30)));
    QWidget* input = card->surface()->widget()->focusProxy();
    for (const QWidget* part : card->findChildren<QWidget*>())
        EXPECT_FALSE(part->focusPolicy() & Qt::TabFocus) << part->metaObject()->className();
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);
    QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == input; }));
}

TEST_F(CardEngineTest, AnAppearanceChangeSwapsClassesAndMotionReloads)
{
    show("<p>Mitochondria</p>");
    EXPECT_EQ(view->shownText().trimmed(), QStringLiteral("Mitochondria"));
    EXPECT_EQ(evaluate("document.documentElement.className"), QStringLiteral(" sorvel-light"));
    const int loads = view->loadCount();

    ThemeEnvironment::shared().setSystemColorScheme(ColorScheme::dark);
    EXPECT_TRUE(processEventsUntil([&] { return evaluate("document.documentElement.className") == QStringLiteral("sorvel-dark"); }));
    EXPECT_EQ(view->loadCount(), loads) << "no reload for the appearance";

    QSignalSpy shown(view.get(), &CardHTMLView::pageShown);
    view->setReduceMotion(true);
    ASSERT_TRUE(processEventsUntil([&] { return shown.count() > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(view->loadCount(), loads + 1);
    EXPECT_EQ(evaluate("document.documentElement.className"), QStringLiteral("fc-no-motion sorvel-dark"));

    // Non-ASCII text arrives as written.
    show("<p>Krebs–Zyklus: ATP ≠ ADP</p>");
    EXPECT_EQ(view->shownText().trimmed(), QStringLiteral("Krebs–Zyklus: ATP ≠ ADP"));
}

// The engine answers a script still pending as its page goes; the screen that asked is going too, so
// the answer reaches nobody (a card reviewed away while its page still loaded corrupted the heap).
TEST_F(CardEngineTest, AnswersStillPendingWhenTheViewGoesReachNobody)
{
    show("<p>Mitochondria</p>");
    int answers = 0;
    for (int asked = 0; asked < 20; ++asked) {
        view->surface()->runScript(QStringLiteral("document.body.innerText"), [&](const QVariant&) { ++answers; });
        view->surface()->readText([&](const QString&) { ++answers; });
    }
    view.reset();
    settleOrFail();
    EXPECT_EQ(answers, 0);
}

// The page is drawn on the colour of the surface holding it, in light and dark, and opaque: a
// see-through web view would be composited over every widget of its window, a sheet or question
// over the card included.
TEST_F(CardEngineTest, ThePageLiesOpaqueOnItsSurfaceSoWhatLiesOverItDrawsOverIt)
{
    show("<p>Mitochondria</p>");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        ThemeEnvironment::shared().setSystemColorScheme(scheme);
        QStringList overEverything;
        for (QWidget* part : view->findChildren<QWidget*>())
            if (part->testAttribute(Qt::WA_AlwaysStackOnTop) || part->testAttribute(Qt::WA_TranslucentBackground))
                overEverything << QString::fromLatin1(part->metaObject()->className());
        EXPECT_EQ(overEverything, QStringList{}) << "parts of the page composited over the window";
        const QColor surface = Theme::Colors::surface().current();
        const QPoint empty(view->width() - 10, view->height() - 10);
        EXPECT_TRUE(processEventsUntil([&] { return view->grab().toImage().pixelColor(empty) == surface; }))
            << view->grab().toImage().pixelColor(empty).name().toStdString() << " for " << surface.name().toStdString();
        // The next page, loaded in this appearance (the answer of a card revealed), lies on it too.
        show(scheme == ColorScheme::dark ? "<p>Answer in the dark</p>" : "<p>Answer in the light</p>");
        EXPECT_TRUE(processEventsUntil([&] { return view->grab().toImage().pixelColor(empty) == surface; }))
            << "the next page: " << view->grab().toImage().pixelColor(empty).name().toStdString() << " for " << surface.name().toStdString();
    }
}

TEST_F(CardEngineTest, HostileCardsRunLoadAndNavigateNothing)
{
    LoopbackServer server;
    server.respond("*", "/any", 200, "<p>served</p>", "text/html");
    const QString remote = QString::fromStdString(server.url("/any"));
    QTemporaryDir folder;
    const QString picture = folder.filePath("picture.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    image.save(picture);
    const QString local = QUrl::fromLocalFile(picture).toString();

    const struct {
        const char* name;
        QString html;
        QString click; // the id of an element to click, if any
    } cases[] = {
        {"script", "<p id=t>kept</p><script>document.body.dataset.ran='1'</script>", {}},
        {"inline handler", "<img id=i src=missing onerror=\"document.body.dataset.ran='1'\">", {}},
        {"meta refresh away", "<meta http-equiv=refresh content=\"0;url=" + remote + "\"><p>x</p>", {}},
        {"meta refresh in place", "<meta http-equiv=refresh content=0><p>x</p>", {}},
        {"form", "<form action=\"" + remote + "\" method=post><button id=b>Send</button></form>", "b"},
        {"iframe", "<iframe src=\"" + remote + "\"></iframe>", {}},
        {"remote image, style and background",
         "<img src=\"" + remote + "\"><link rel=stylesheet href=\"" + remote + "\"><div style=\"background:url(" +
             remote + ")\">x</div>",
         {}},
        {"file image", "<img id=f src=\"" + local + "\">", {}},
        {"javascript link", "<a id=j href=\"javascript:document.body.dataset.ran='1'\">run</a>", "j"},
    };
    UrlCatcher catcher({"http", "https", "javascript", "file"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.html);
        const int loads = view->loadCount();
        const QString address = evaluate("location.href").toString();
        if (!c.click.isEmpty())
            click(c.click);
        settleOrFail();
        EXPECT_EQ(evaluate("document.body.dataset.ran === undefined"), true) << "a script ran";
        EXPECT_EQ(evaluate("location.href"), address) << "the page navigated";
        EXPECT_TRUE(address.startsWith(QLatin1String("sorvel-card:"))) << address.toStdString();
        EXPECT_EQ(view->loadCount(), loads);
        EXPECT_EQ(server.requestCount(), 0u) << "something was fetched";
        EXPECT_EQ(evaluate("Array.from(document.images).every(i => i.naturalWidth === 0)"), true) << "an image loaded";
        EXPECT_EQ(catcher.opened, QList<QUrl>{});
    }
}

TEST_F(CardEngineTest, AnOcclusionMaskHidesTheLabelUnderItWithItsFillAlone)
{
    const QList<OcclusionSavedMask> masks{{.id = QStringLiteral("m1"), .box = {0.1, 0.1, 0.3, 0.1}, .label = QStringLiteral("Parietal")},
                                          {.id = QStringLiteral("m2"), .box = {0.5, 0.1, 0.3, 0.1}, .label = QStringLiteral("Frontal")}};
    show(OcclusionCardHTML::render({.hash = QString(64, u'a'), .width = 280, .height = 200}, whitePictureAddress(280, 200), masks,
                                   QStringLiteral("m1"), OcclusionMode::hideAllGuessOne, false));
    for (const char* mask : {"m1", "m2"}) {
        SCOPED_TRACE(mask);
        const QString style = QStringLiteral("getComputedStyle(document.querySelector('[data-occlusion-mask=%1]'))").arg(mask);
        const QString fill = evaluate(style + QStringLiteral(".backgroundColor")).toString();
        EXPECT_TRUE(fill.startsWith(QLatin1String("rgb("))) << "a fill the label reads through: " << fill.toStdString();
        EXPECT_EQ(evaluate(style + QStringLiteral(".color")).toString(), QStringLiteral("rgba(0, 0, 0, 0)"));
    }
}

// A figure taller than the card is drawn whole within it, so its asked label shows on the question
// and on the answer with the page where it is, and still shows when the card is made smaller.
TEST_F(CardEngineTest, AFigureTallerThanTheCardShowsWholeWithItsAskedLabel)
{
    const QString picture = whitePictureAddress(280, 400);
    const QList<OcclusionSavedMask> masks{{.id = QStringLiteral("top"), .box = {0.1, 0.04, 0.3, 0.05}, .label = QStringLiteral("Spinous process")},
                                          {.id = QStringLiteral("low"), .box = {0.38, 0.88, 0.22, 0.06}, .label = QStringLiteral("Vertebral body")}};
    const auto card = [&](const QString& target, bool answer) {
        return OcclusionCardHTML::render({.hash = QString(64, u'c'), .width = 280, .height = 400}, picture, masks, target,
                                         OcclusionMode::hideAllGuessOne, answer);
    };
    // The asked mask's box against the page's window: whether it lies whole inside it, and how far
    // the page is scrolled.
    const auto inView = [&](const char* mask) {
        return evaluate(QStringLiteral("(function(){var r=document.querySelector('[data-occlusion-mask=%1]').getBoundingClientRect();"
                                       "return r.top>=0&&r.bottom<=window.innerHeight;})()")
                            .arg(QLatin1String(mask)))
            .toBool();
    };
    const auto scrolled = [&] { return evaluate(QStringLiteral("window.scrollY")).toDouble(); };
    view->resize(640, 320);
    struct Case {
        const char* target;
        bool answer;
    };
    for (const Case& c : {Case{"low", false}, Case{"low", true}, Case{"top", false}}) {
        SCOPED_TRACE(std::string(c.target) + (c.answer ? " answer" : " question"));
        show(card(QString::fromLatin1(c.target), c.answer));
        EXPECT_TRUE(processEventsUntil([&] { return inView(c.target); }, std::chrono::seconds(30))) << "the asked label is below the card's fold";
        EXPECT_EQ(scrolled(), 0) << "the figure fits the card: nothing to scroll to";
    }
    show(card(QStringLiteral("low"), false));
    ASSERT_TRUE(processEventsUntil([&] { return inView("low"); }, std::chrono::seconds(30)));
    view->resize(640, 220);
    EXPECT_TRUE(processEventsUntil([&] { return inView("low"); }, std::chrono::seconds(30))) << "a smaller card keeps it in view";
}

// A card page laid on the design system's panels, as the card editor and the figure summary lay
// it: no effect draws over it, since one draws its widget from a picture in which the engine's page
// is blank (the card showed empty on X11). In a page that scrolls, the wheel over a card scrolls
// the card's page while it can go that way, and the page around the card otherwise: a card shown
// whole (no scroll of its own), one whose page fits it, one scrolled to its end, and one that grows
// with its page (which then never scrolls itself) while still shorter than it.
TEST(CardEngine, ACardOnAPanelIsDrawnWithNoEffectOverItAndItsWheelScrollsThePageAroundIt)
{
    if (const auto reason = cardWebEngineSkipReason())
        GTEST_SKIP() << reason->toStdString();
    const QString longPage = QStringLiteral("<p>Mitochondria make ATP.</p>") + QStringLiteral("<p>Line</p>").repeated(30);
    enum class Scrolls { itsPage, around };
    struct Host {
        const char* name;
        std::function<QWidget*(QWidget*)> wrap;
        bool pageScrolls;
        QString html;
        bool atItsEnd;
        Scrolls wheel;
        bool growsWithPage = false;
    };
    const auto panel = [](QWidget* card) { return sorvelPanel(card, 16); };
    const Host hosts[] = {
        {"a long page on a panel", panel, true, longPage, false, Scrolls::itsPage},
        {"a card shown whole on a surface", [](QWidget* card) { return sorvelSurface(card, 16); }, false, longPage, false,
         Scrolls::around},
        {"a page that fits its card", panel, true, QStringLiteral("<p>Mitochondria make ATP.</p>"), false, Scrolls::around},
        {"a long page at its end", panel, true, longPage, true, Scrolls::around},
        // Its page has no scroll of its own, though the card is a moment behind its height.
        {"a card growing with its page, not yet as tall as it", panel, true, longPage, false, Scrolls::around, true},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        QScrollArea window;
        window.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* card = new CardHTMLView;
        card->setFixedHeight(200);
        card->setPageScrolls(host.pageScrolls);
        card->setGrowsWithPage(host.growsWithPage);
        column->addWidget(host.wrap(card));
        column->addSpacing(1200);
        window.setWidget(page);
        window.resize(640, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QSignalSpy shown(card, &CardHTMLView::pageShown);
        card->setHtml(host.html);
        ASSERT_TRUE(processEventsUntil([&] { return shown.count() > 0 && card->surface()->widget()->focusProxy(); },
                                       std::chrono::seconds(30)));
        settleOrFail();
        QStringList effects;
        for (QWidget* up = card; up && up != &window; up = up->parentWidget())
            if (up->graphicsEffect() && up->graphicsEffect()->isEnabled())
                effects << QString::fromLatin1(up->metaObject()->className());
        EXPECT_EQ(effects, QStringList{}) << "effects drawing over the card's page";
        const auto pageScrolledTo = [&] {
            const auto result = std::make_shared<std::optional<double>>();
            card->surface()->runScript(QStringLiteral("window.scrollY"), [result](const QVariant& value) { *result = value.toDouble(); });
            EXPECT_TRUE(processEventsUntil([&] { return result->has_value(); }));
            return result->value_or(0);
        };
        // The card knows how tall its page is before the wheel comes.
        ASSERT_TRUE(processEventsUntil([&] {
            const auto height = std::make_shared<std::optional<int>>();
            card->surface()->runScript(QStringLiteral("document.documentElement.scrollHeight"),
                                       [height](const QVariant& value) { *height = value.toInt(); });
            return processEventsUntil([&] { return height->has_value(); }) && card->pageHeight() == **height;
        })) << "the page never told its height";
        if (host.atItsEnd) {
            card->surface()->runScript(QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight)"));
            ASSERT_TRUE(processEventsUntil([&] { return card->scrolledTo() > 0 && card->scrolledTo() == pageScrolledTo(); }))
                << "the page never told it scrolled";
        }
        const double before = pageScrolledTo();
        QWidget* input = card->surface()->widget()->focusProxy();
        const QPointF at = QPointF(input->rect().center());
        QWheelEvent wheel(at, input->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(input, &wheel);
        if (host.wheel == Scrolls::around) {
            EXPECT_TRUE(processEventsUntil([&] { return window.verticalScrollBar()->value() > 0; }))
                << "the wheel over the card scrolled nothing around it";
        } else {
            EXPECT_TRUE(processEventsUntil([&] { return pageScrolledTo() > before; })) << "the card's page did not scroll";
            EXPECT_EQ(window.verticalScrollBar()->value(), 0) << "the page around scrolled with the card's";
        }
    }
}

// Without the web engine the figure is drawn with its masks: the picture shows round and beside
// the masks, a covered mask hides what lies under it, a mask that shows leaves the picture open.
TEST(OcclusionCardFace, DrawsThePictureWithItsMasksWhereNoPageCan)
{
    QImage figure(280, 200, QImage::Format_RGB32);
    figure.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && figure.save(&buffer, "PNG"));
    const QList<OcclusionSavedMask> masks{{.id = QStringLiteral("m1"), .box = {0.1, 0.1, 0.3, 0.2}, .label = QStringLiteral("Parietal")},
                                          {.id = QStringLiteral("m2"), .box = {0.5, 0.5, 0.3, 0.2}, .label = QStringLiteral("Frontal")}};
    const QString source = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const auto read = OcclusionCardHTML::read(OcclusionCardHTML::render({.hash = QString(64, u'a'), .width = 280, .height = 200},
                                                                        source, masks, QStringLiteral("m1"),
                                                                        OcclusionMode::hideOneGuessOne, false));
    ASSERT_TRUE(read.has_value());
    OcclusionCardFace face;
    face.setFigure(*read, OcclusionCardFace::pictureAt(read->imageSource));
    ASSERT_TRUE(face.hasPicture()) << "the data address is the picture";
    face.resize(420, face.heightForWidth(420));
    EXPECT_EQ(face.height(), 300) << "the figure's own proportions";
    const QImage drawn = face.grab().toImage();
    const auto at = [&](const QPointF& point) { return drawn.pixelColor(point.toPoint()); };
    const auto isPicture = [](const QColor& c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    EXPECT_TRUE(isPicture(at(face.figureRect().center() + QPointF(0, -10)))) << "the picture shows";
    EXPECT_FALSE(isPicture(at(face.maskRect(read->masks[0]).center()))) << "the asked mask covers its label";
    // Whole: nothing of the picture shows through the mask.
    QColor cover = Theme::Annotations::maskFill().current();
    cover.setAlphaF(1.0);
    const QColor covered = at(face.maskRect(read->masks[0]).center());
    EXPECT_LE(std::abs(covered.red() - cover.red()) + std::abs(covered.green() - cover.green()), 4)
        << covered.name().toStdString() << " for " << cover.name().toStdString();
    EXPECT_TRUE(isPicture(at(face.maskRect(read->masks[1]).center()))) << "hide one: the other label shows";

    EXPECT_TRUE(OcclusionCardFace::pictureAt(QStringLiteral("https://cdn.example/figure.png")).isNull())
        << "a remote picture is not fetched here";
}

// The answer of a figure's card is the label saved with it, which the picture under the mask
// may print otherwise (a label the learner fixed): once the answer shows, the asked mask tells it
// in a tag of its own, on the page and where no page can draw; the question tells nothing.
TEST_F(CardEngineTest, AFiguresAnswerShowsTheLabelSavedWithTheCard)
{
    const QString picture = whitePictureAddress(280, 200);
    const QList<OcclusionSavedMask> masks{{.id = QStringLiteral("m1"), .box = {0.1, 0.1, 0.3, 0.1}, .label = QStringLiteral("tip")},
                                          {.id = QStringLiteral("m2"), .box = {0.5, 0.1, 0.3, 0.1}, .label = QStringLiteral("Lamina")}};
    const auto card = [&](bool answer) {
        return OcclusionCardHTML::render({.hash = QString(64, u'b'), .width = 280, .height = 200}, picture, masks, QStringLiteral("m1"),
                                         OcclusionMode::hideAllGuessOne, answer);
    };
    const auto tag = [&](const char* mask) {
        return evaluate(QStringLiteral("getComputedStyle(document.querySelector('[data-occlusion-mask=%1]'), '::after').content")
                            .arg(QLatin1String(mask)))
            .toString();
    };
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "the answer" : "the question");
        show(card(answer));
        EXPECT_EQ(tag("m1"), answer ? QStringLiteral("\"tip\"") : QStringLiteral("none"));
        EXPECT_EQ(tag("m2"), QStringLiteral("none")) << "a label not asked tells nothing";

        const auto read = OcclusionCardHTML::read(card(answer));
        ASSERT_TRUE(read.has_value());
        OcclusionCardFace face;
        face.setFigure(*read, OcclusionCardFace::pictureAt(read->imageSource));
        face.resize(420, face.heightForWidth(420));
        const std::optional<QRectF> drawnTag = face.answerTagRect(read->masks[0]);
        ASSERT_EQ(drawnTag.has_value(), answer);
        EXPECT_FALSE(face.answerTagRect(read->masks[1]));
        if (!drawnTag)
            continue;
        EXPECT_TRUE(face.rect().contains(drawnTag->toRect())) << "the tag is drawn inside the face";
        const QImage drawn = face.grab().toImage();
        const QColor marker = Theme::Annotations::marker().current();
        const QColor at = drawn.pixelColor(drawnTag->topLeft().toPoint() + QPoint(2, int(drawnTag->height() / 2)));
        EXPECT_LE(std::abs(at.red() - marker.red()) + std::abs(at.green() - marker.green()) + std::abs(at.blue() - marker.blue()), 12)
            << at.name().toStdString() << " for " << marker.name().toStdString();
    }
}

TEST_F(CardEngineTest, OnlyMediaTheAppHadSignedIsFetched)
{
    // Every address the page fetches over https reaches this listener as a connection (whose
    // handshake then fails, which is no matter here).
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(listener.serverPort());

    // Imported or generated HTML may carry tracking pixels and beacons: none is fetched.
    show("<p>x</p><img src=\"" + base + "pixel.gif?u=1\"><video src=\"" + base + "beacon.mp4\"></video>" +
         "<audio src=\"" + base + "media/images/cell.png\"></audio>");
    settleOrFail();
    EXPECT_EQ(connections, 0) << "an address the app never signed was fetched";

    // The subject's own image, signed for us, is.
    const QString signedImage = base + "media/images/cell.png?X-Goog-Signature=ab%2Fc";
    SignedMediaAddresses::shared().remember(QUrl(signedImage));
    show("<p>y</p><img src=\"" + signedImage + "\">");
    EXPECT_TRUE(processEventsUntil([&] { return connections > 0; }, std::chrono::seconds(10)))
        << "the app's own image was not fetched";
}

TEST_F(CardEngineTest, AClickedWebLinkOpensOnceInTheBrowser)
{
    UrlCatcher catcher({"https", "http"});
    show("<p><a id=l href=\"https://example.org/cells?x=1\">Read more</a></p>");
    QSignalSpy clicks(view.get(), &CardHTMLView::clicked);
    const QString address = evaluate("location.href").toString();
    click("l");
    EXPECT_TRUE(processEventsUntil([&] { return !catcher.opened.isEmpty(); }));
    settleOrFail();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://example.org/cells?x=1")});
    EXPECT_EQ(evaluate("location.href"), address);
    EXPECT_EQ(clicks.count(), 1) << "the card hears the click too";
}

TEST(FlashcardHTMLPreview, ShowsProgressUntilTheFirstResultThenKeepsThePageUntilTheNewestArrives)
{
    auto media = std::make_shared<::testing::NiceMock<FlashcardMediaRepositoryMock>>();
    std::promise<void> first, second;
    std::shared_future<void> firstGate = first.get_future().share(), secondGate = second.get_future().share();
    EXPECT_CALL(*media, hydrateHTML(QString("set-1"), QString("<p><img src=a.png></p>")))
        .WillOnce([firstGate](auto&&...) {
            firstGate.wait();
            return QString("<p><img src=\"https://cdn/a.png\"></p>");
        });
    EXPECT_CALL(*media, hydrateHTML(QString("set-1"), QString(" \n "))).WillOnce([secondGate](auto&&...) {
        secondGate.wait();
        return QString();
    });
    FlashcardHTMLPreview preview("set-1", "<p><img src=a.png></p>", media);
    preview.show();
    auto* progress = preview.findChild<QWidget*>("flashcards.preview.progress");
    EXPECT_TRUE(progress->isVisible());
    first.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return preview.hydrated().has_value(); }));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(preview.cardView()->html(), "<p><img src=\"https://cdn/a.png\"></p>");

    // Blank HTML: the old page stays until its (empty) result, which is a page, not the indicator.
    preview.setHtml(" \n ");
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(preview.cardView()->html(), "<p><img src=\"https://cdn/a.png\"></p>");
    second.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return preview.hydrated() == QString(); }));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(preview.cardView()->isVisible());
}
