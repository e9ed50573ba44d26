#pragma once

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class MapReadSession;
class SorvelButton;
class ThemedText;

// "Finished?" with the "Mark done" button ("Saving" with a spinner, disabled, while saving).
class ReaderFinishBar : public QWidget {
    Q_OBJECT
public:
    ReaderFinishBar(std::function<void()> action, QWidget* parent = nullptr);
    void setSaving(bool saving);
    SorvelButton* button() const { return button_; }

private:
    SorvelButton* button_;
};

// Why "Mark done" has not come at the end of a reading: the pages of it not yet on screen, which
// the finish line waits for (one jumped past with End or the page keys).
class ReaderFinishHint : public QWidget {
    Q_OBJECT
public:
    explicit ReaderFinishHint(QWidget* parent = nullptr);
    void setUnseenPages(const QList<qint64>& pageNumbers);
    // "Mark done comes once … Not seen yet: pp. 47–49, 52."
    static QString sentence(const QList<qint64>& pageNumbers);

private:
    ThemedText* text_;
};

// The bottom of a Book map read: the result once the read was saved or the section went away
// (with the way back to the map), else the finish bar at the finish line of a section that can be
// credited, with the last save error above it. The host shows it while `shown()` is not nothing.
class MapReadBar : public QWidget {
    Q_OBJECT
public:
    enum class Shown { nothing, finishBar, savedCard, goneCard };

    MapReadBar(MapReadSession& session, std::shared_ptr<Clock> clock, std::function<void()> onBackToMap,
               QWidget* parent = nullptr);
    void setAtFinishLine(bool atFinishLine);
    Shown shown() const { return shown_; }
    static Shown caseFor(const MapReadSession& session, bool atFinishLine);

private:
    void refresh();

    MapReadSession& session_;
    bool atFinishLine_ = false;
    Shown shown_ = Shown::nothing;
    QWidget* resultCard_;
    ThemedText* resultText_;
    SorvelButton* back_;
    QWidget* finishColumn_;
    ThemedText* failure_;
    ReaderFinishBar* finishBar_;
};

// The card after a reading was marked done: the minutes toward today's plan, "Reading complete" or
// "Up next: <title>", and "Done" or the arrow that opens the next task.
class ReadingCompleteCard : public QWidget {
    Q_OBJECT
public:
    ReadingCompleteCard(std::function<void()> onDone, std::function<void()> onOpenNext, QWidget* parent = nullptr);
    // `minutes`: what the reading was credited with, as the learner chose it.
    void present(qint64 minutes, const std::optional<QString>& nextTitle);
    QString detailText() const;
    QString minutesText() const;
    SorvelButton* doneButton() const { return done_; }
    SorvelButton* nextButton() const { return next_; }

private:
    ThemedText* minutes_;
    ThemedText* detail_;
    SorvelButton* done_;
    SorvelButton* next_;
};

// A failure after the PDF is known: the message on a surface outlined in the destructive colour;
// a click anywhere dismisses it.
class ReadingErrorBanner : public QWidget {
    Q_OBJECT
public:
    ReadingErrorBanner(std::function<void()> onDismiss, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onDismiss_;
    ThemedText* message_;
};

} // namespace sorvel
