#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidget>
#include <gtest/gtest.h>

namespace sorvel::testing {

// Qt's global thread pool cut down to one thread and that thread held, for a few seconds at most:
// painting Qt splits over the pool (a translucent or gradient fill of more than about a hundred
// spans) waits for it, so `took` tells whether some did.
class HeldThreadPool {
public:
    HeldThreadPool() : pool_(QThreadPool::globalInstance()), threads_(pool_->maxThreadCount())
    {
        pool_->setMaxThreadCount(1);
        pool_->start([this] {
            holding_.release();
            released_.tryAcquire(1, 3000);
        });
        holding_.acquire();
        clock_.start();
    }
    ~HeldThreadPool()
    {
        released_.release();
        pool_->waitForDone();
        pool_->setMaxThreadCount(threads_);
    }
    // Milliseconds since the thread was held; 3000 or more once a split waited for it.
    qint64 took() const { return clock_.elapsed(); }

private:
    QThreadPool* pool_;
    int threads_;
    QSemaphore holding_;
    QSemaphore released_;
    QElapsedTimer clock_;
};

// Every test starts from the default look: light, default text size, no accessibility settings.
class DesignSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset();
        palette_ = QApplication::palette();
    }
    // A test that sets the application's palette puts it back: the next test's theme reads the
    // desktop's palette from it.
    void TearDown() override
    {
        reset();
        QApplication::setPalette(palette_);
    }

    static void reset()
    {
        AppearanceSetting::shared().setAppearance(Theme::Appearance::light);
        ThemeEnvironment& environment = ThemeEnvironment::shared();
        environment.setSystemColorScheme(Theme::ColorScheme::light);
        environment.setTextSize(TextSize::large);
        environment.setReduceTransparency(false);
        environment.setReduceMotion(false);
        environment.setClock(nullptr);
    }
    QPalette palette_;
    static void setScheme(Theme::ColorScheme scheme)
    {
        AppearanceSetting::shared().setAppearance(scheme == Theme::ColorScheme::dark ? Theme::Appearance::dark
                                                                                     : Theme::Appearance::light);
    }
    // The widget drawn on a plain background of `backdrop` (for checking translucent colours).
    static QImage render(QWidget& widget, QColor backdrop = Qt::white)
    {
        widget.ensurePolished();
        if (widget.layout())
            widget.layout()->activate();
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(backdrop);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // `color` composed over `backdrop`.
    static QColor over(const QColor& color, const QColor& backdrop = Qt::white)
    {
        const double a = color.alphaF();
        return QColor::fromRgbF(float(color.redF() * a + backdrop.redF() * (1 - a)),
                                float(color.greenF() * a + backdrop.greenF() * (1 - a)),
                                float(color.blueF() * a + backdrop.blueF() * (1 - a)));
    }
    static bool near(const QColor& a, const QColor& b, int tolerance = 3)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }
};

} // namespace sorvel::testing

#define EXPECT_COLOR_NEAR(actual, expected)                                                                              \
    EXPECT_TRUE(near((actual), (expected))) << "actual " << QColor(actual).name().toStdString() << " expected "       \
                                            << QColor(expected).name().toStdString()
