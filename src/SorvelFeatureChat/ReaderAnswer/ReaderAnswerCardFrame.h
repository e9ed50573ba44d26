#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace sorvel {

class ReaderAnswerSession;
class SorvelButton;
class ThemedText;

// The shell of the reader's answer card: a rounded surface at the bottom centre of the reader with
// a header strip (a grabber while compact; "This reading" and a collapse button while expanded)
// whose taps and vertical drags change the panel's presentation, over the content it is given.
class ReaderAnswerCardFrame final : public QWidget {
    Q_OBJECT
public:
    ReaderAnswerCardFrame(ReaderAnswerSession& session, bool isExpanded, QWidget* content, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    QWidget* header() const { return header_; }
    QWidget* content() const { return content_; }
    // Where the card sits in a reader area of that size.
    QRect cardRect(const QSize& area) const;

    // Heights in a reader area `areaHeight` high: expanded exactly min(H − 10, 0.9 H); compact as
    // high as its content but at most min(H − 10, 0.5 H); never below 0.
    static int expandedHeight(int areaHeight);
    static int compactMaximumHeight(int areaHeight);
    static constexpr int maximumWidth = 560;
    static constexpr int margin = 10;
    static constexpr qreal dragThreshold = 40;
    // A tap on the strip: compact when expanded, else expanded.
    static void tap(ReaderAnswerSession& session, bool expanded);
    // A drag on the strip that ended `translation` points down (negative: up).
    static void endDrag(ReaderAnswerSession& session, bool expanded, qreal translation);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();

    QPointer<ReaderAnswerSession> session_;
    bool expanded_;
    QWidget* header_ = nullptr;
    QWidget* grabber_ = nullptr;
    ThemedText* title_ = nullptr;
    SorvelButton* collapse_ = nullptr;
    QWidget* content_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

} // namespace sorvel
