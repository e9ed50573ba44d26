/*
 * Draws a fixed timeline of sample reminders around one live value, the reminder hour. The
 * constructor decides once, from showsHourPicker, between the push and the e-mail wording and
 * whether a picker exists at all. A choice in the picker is written through the reminderHour
 * binding, and refresh() reads the binding back into the time label, the timing sentence and the
 * picker. The other texts are set while building and don't change afterwards.
 */
#include "SorvelFeatureOnboarding/Steps/RemindersStepView.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

ThemedText* footnote(const QString& text) { return onboardingLabel(text, TextStyle::footnote, Weight::regular, C::textSecondary()); }

// A filled round dot or badge of the timeline.
class Dot : public QWidget {
public:
    // The radius decides the shape: 5 on a 10 by 10 dot is half its side and makes it round, while
    // 10 on the 36 by 36 badge only rounds the corners. Content is centred and becomes a child of
    // the dot through the layout.
    Dot(QSize size, qreal radius, QWidget* content = nullptr) : radius_(radius)
    {
        setFixedSize(size);
        if (content) {
            auto* layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(content, 0, Qt::AlignCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is looked up at each paint instead of being stored, so a repaint takes the
        // accent colour in force at that moment.
        painter.fillPath(continuousRoundedRect(rect(), radius_), C::accent().current());
    }

private:
    qreal radius_;
};

// A mock push notification: the app's badge, "sorvel" and "now", the title and the body.
QWidget* notificationPreview(const QString& title, const QString& body)
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* mark = onboardingLabel(QStringLiteral("!"), TextStyle::title3, Weight::bold, C::onAccent());
    // The mark has to stay on one line to sit centred in its small badge.
    mark->setWrap(false);
    row->addWidget(new Dot(QSize(36, 36), 10, mark), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(onboardingLabel(QStringLiteral("sorvel"), TextStyle::caption, Weight::medium, C::textSecondary()));
    // The stretch pushes the app name to the leading edge and "now" to the trailing one.
    top->addStretch(1);
    top->addWidget(onboardingLabel(onboardingText("now"), TextStyle::caption, Weight::medium, C::textSecondary()));
    texts->addLayout(top);
    texts->addWidget(onboardingLabel(title, TextStyle::subheadline, Weight::semibold, C::textPrimary()));
    texts->addWidget(onboardingLabel(body, TextStyle::footnote, Weight::regular, C::textPrimary()));
    row->addLayout(texts, 1);
    return sorvelPanel(content, 16);
}

// One row of the day: the time column, the dot, then the content.
QWidget* previewRow(ThemedText* time, const std::optional<QString>& caption, const QList<QWidget*>& content)
{
    // The time label is passed in ready-made because the two rows differ: the daily row hands over
    // time_, which refresh() rewrites later, and the other a fixed word.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* timeColumn = new QWidget;
    // A fixed width, the same in each row, keeps the dots of all rows on one vertical line
    // whatever the time text is.
    timeColumn->setFixedWidth(56);
    auto* times = new QVBoxLayout(timeColumn);
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(0);
    time->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    times->addWidget(time);
    if (caption) {
        auto* under = onboardingLabel(*caption, TextStyle::caption, Weight::regular, C::textSecondary());
        under->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        times->addWidget(under);
    }
    times->addStretch(1);
    layout->addWidget(timeColumn, 0, Qt::AlignTop);
    auto* dotColumn = new QVBoxLayout;
    // The top margin of 6 puts the dot from 6 to 16 pixels below the row's top, beside the first
    // line of text instead of above it.
    dotColumn->setContentsMargins(0, 6, 0, 0);
    dotColumn->addWidget(new Dot(QSize(10, 10), 5));
    dotColumn->addStretch(1);
    layout->addLayout(dotColumn);
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    // Parts are stacked in list order, and adding them to the layout makes them children of the
    // row.
    for (QWidget* part : content)
        column->addWidget(part);
    layout->addLayout(column, 1);
    return row;
}
} // namespace

const QList<int>& RemindersStepView::reminderHourChoices()
{
    // The picker is filled in this order, so a position in this list is also the picker's index,
    // and refresh() relies on that. Built once, so the returned reference stays valid. The hours
    // needn't be consecutive: 18 follows 13.
    static const QList<int> hours{7, 8, 9, 10, 11, 12, 13, 18, 19, 20};
    return hours;
}

// The hour is padded to two digits with a zero: 9 gives "09:00" and 18 gives "18:00".
QString RemindersStepView::hourText(int hour) { return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')); }

RemindersStepView::RemindersStepView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("onboarding.reminders"));
    // Read once: every branch below follows this value, and refresh() doesn't switch between the
    // two forms.
    const bool push = inputs_.showsHourPicker;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(24);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(onboardingLabel(onboardingText("Your day"), TextStyle::title, Weight::bold, C::textPrimary()));
    header->addWidget(onboardingLabel(push ? onboardingText("We'll notify you to stay on track. Here is every reminder sorvel sends, and when.")
                                           : onboardingText("We'll email you to stay on track. Here is every reminder sorvel sends, and when."),
                                      TextStyle::subheadline, Weight::regular, C::textSecondary(), QStringLiteral("onboarding.reminders.intro")));
    column->addLayout(header);
    if (inputs_.isDemo)
        column->addWidget(onboardingLabel(onboardingText("The demo opens its own sample subjects. It keeps the daily time you chose, "
                                                         "not the subject, exam or files you named here."),
                                          TextStyle::footnote, Weight::regular, C::textSecondary(),
                                          QStringLiteral("onboarding.reminders.demoNote")));

    // Both time_ and timing_ start empty and get their words from the refresh() at the end of the
    // constructor. The time must not wrap, since its column is only 56 pixels wide.
    time_ = onboardingLabel({}, TextStyle::footnote, Weight::semibold, C::textSecondary(), QStringLiteral("onboarding.reminders.time"));
    time_->setWrap(false);
    timing_ = footnote({});
    timing_->setObjectName(QStringLiteral("onboarding.reminders.timing"));
    // Collects the content of the daily row from top to bottom: the sample message, the timing
    // sentence, the picker if there is one, then the rules.
    QList<QWidget*> daily;
    if (push) {
        daily << notificationPreview(onboardingText("Today's study plan"), onboardingText("30 min left for today's goal. Your next task is ready."));
    } else {
        // With no subject name the line still reads as a sentence: "Next in your subject: your
        // next task".
        const QString subject = inputs_.subjectName.value_or(onboardingText("your subject"));
        auto* mail = new QWidget;
        auto* mailRow = new QHBoxLayout(mail);
        mailRow->setContentsMargins(0, 0, 0, 0);
        mailRow->addWidget(new SymbolView(QStringLiteral("envelope"), onboardingFont(TextStyle::subheadline, Weight::semibold), C::textPrimary()));
        mailRow->addWidget(onboardingLabel(onboardingText("Next in %1: your next task").arg(subject), TextStyle::subheadline,
                                           Weight::semibold, C::textPrimary(), QStringLiteral("onboarding.reminders.email")),
                           1);
        daily << sorvelPanel(mail, 16);
    }
    daily << timing_;
    // Without push no picker is created and picker_ stays null, so refresh() and callers of
    // hourPicker() have to allow for that.
    if (push) {
        auto* pickerRow = new QWidget;
        auto* pickerLayout = new QHBoxLayout(pickerRow);
        pickerLayout->setContentsMargins(0, 0, 0, 0);
        pickerLayout->addWidget(footnote(onboardingText("Time")));
        picker_ = new QComboBox;
        picker_->setObjectName(QStringLiteral("onboarding.reminders.hour"));
        picker_->setAccessibleName(onboardingText("Reminder hour"));
        // Each item carries its hour as data, so the handler needn't parse the label: the first
        // item shows "07:00" and holds 7.
        for (const int hour : reminderHourChoices())
            picker_->addItem(hourText(hour), hour);
        // activated comes only from the user's own choice, not from setCurrentIndex(), so
        // refresh() can't write the hour back through here. The handler only sets the binding; the
        // labels follow at the next refresh().
        connect(picker_, &QComboBox::activated, this, [this](int index) {
            // Data read at index -1 would convert to 0 and store midnight as the hour.
            if (index >= 0)
                inputs_.reminderHour.set(picker_->itemData(index).toInt());
        });
        pickerLayout->addWidget(picker_);
        pickerLayout->addStretch(1);
        daily << pickerRow;
    }
    // The numbers are only words here: nothing in this class counts days, so a change to the
    // reminder rules means changing this text as well.
    daily << footnote(onboardingText("Short of your goal for a week? We remind you less often: every 3 days, then once a week. "
                                     "Reach your goal again and daily reminders come back. After 60 days without opening Sorvel, we stop."));
    if (push)
        daily << footnote(onboardingText("Notifications off? We email you instead, after 13:00."));

    auto* timeline = new QVBoxLayout;
    timeline->setSpacing(16);
    timeline->addWidget(previewRow(time_, std::nullopt, daily));
    // This row depends on an event, not on the hour, so its label is a plain word that refresh()
    // leaves alone. The second argument explains the short word to translators, who would
    // otherwise see "when" without its setting.
    auto* when = onboardingLabel(onboardingText("when", "Reminder preview time column: fires whenever a quiz is ready"),
                                 TextStyle::footnote, Weight::semibold, C::textSecondary());
    timeline->addWidget(previewRow(when, onboardingText("ready", "Reminder preview caption under 'when': the quiz is ready"),
                                   {notificationPreview(onboardingText("Quiz ready: Cell signalling"), onboardingText("8 questions from Metabolism.pdf.")),
                                    footnote(onboardingText("Only for quizzes you make yourself. Never for quizzes the planner builds."))}));
    column->addLayout(timeline);

    auto* never = new QWidget;
    auto* neverColumn = new QVBoxLayout(never);
    neverColumn->setContentsMargins(0, 0, 0, 0);
    neverColumn->setSpacing(6);
    neverColumn->addWidget(onboardingLabel(onboardingText("Never sent"), TextStyle::headline, Weight::semibold, C::textPrimary()));
    // Each item is put into the "• %1" pattern, so the bullet isn't part of the sentences
    // themselves.
    for (const QString& item : {onboardingText("Streaks or scores."), onboardingText("\"We miss you.\""),
                                onboardingText("Anything at night."), onboardingText("A third message in one day.")})
        neverColumn->addWidget(footnote(onboardingText("• %1").arg(item)));
    column->addWidget(sorvelSurface(never, 16));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Has to come last, as it fills the labels and selects the picker's entry.
    refresh();
}

void RemindersStepView::refresh()
{
    // The hour is read once, so the label, the sentence and the picker agree. For 8 the label is
    // "08:00" and the sentence starts "At 08:00".
    const int hour = inputs_.reminderHour.get();
    const QString text = hourText(hour);
    time_->setText(text);
    timing_->setText(onboardingText("At %1, only if you're short of today's goal. Skipped once you reach it or have nothing due.").arg(text));
    if (picker_) {
        // setCurrentIndex() would announce the change to listeners as if the picker had been used;
        // the blocker keeps a mere redraw silent. An hour outside the list, such as 15, gives
        // index -1: the picker shows no selection while the labels still say "15:00".
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentIndex(int(reminderHourChoices().indexOf(hour)));
    }
}

} // namespace sorvel

#include "moc_RemindersStepView.cpp"
