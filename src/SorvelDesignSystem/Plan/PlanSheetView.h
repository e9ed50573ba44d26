#pragma once

#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelSegmentedControl;
class ThemedText;

enum class PlanSheetSegment { all, subject };
inline size_t qHash(PlanSheetSegment segment, size_t seed = 0) { return ::qHash(int(segment), seed); }

// Whether the plan home is a subject's Plan tab or the subject content of the Plan sheet.
enum class PlanHomePresentation { tab, sheet };

// The Plan sheet's texts, localised when read.
namespace PlanSheetCopy {
QString title();
QString back();
// The same entry where the sheet lies over the dashboard.
QString backToDashboard();
// "<done> of <daily> min".
QString todayCap(qint64 doneMinutes, qint64 dailyMinutes);
} // namespace PlanSheetCopy

// The study plan as a sheet over the chat home: the title "Plan" with a subtitle, "Back to chat",
// and a switch between the plan across all subjects and the plan of the subject in focus. Each
// content is built once; it joins the sheet the first time its segment is shown and keeps its
// state while hidden. Without a subject name there is no switch and only the across content.
// Pages pushed onto the sheet's own stack (the book map) come with a back button.
class PlanSheetView : public QWidget {
    Q_OBJECT
public:
    PlanSheetView(Binding<PlanSheetSegment> segment, std::optional<QString> subjectName, QString subtitle,
                  const std::function<QWidget*()>& makeAcross, const std::function<QWidget*()>& makeSubject,
                  std::function<void()> dismiss, QWidget* parent = nullptr);

    PlanSheetSegment shownSegment() const;
    const QSet<PlanSheetSegment>& mounted() const { return mounted_; }
    QWidget* acrossContent() const { return across_; }
    QWidget* subjectContent() const { return subject_; }
    // True while the content is part of the sheet (shown or kept hidden).
    bool isInLayer(PlanSheetSegment segment) const;
    // What the back button says (the sheet's host names itself).
    void setBackTitle(const QString& title);
    // The host lost (or found) the subject in focus.
    void setSubjectName(std::optional<QString> subjectName);
    // Reads the segment binding again (after the host changed it).
    void refresh();

    // Pushes a page titled `title`; its back button pops it and runs `onBack`.
    void push(QWidget* page, const QString& title, std::function<void()> onBack);
    int depth() const;

signals:
    // `page` was pushed and shows on top.
    void pushed(QWidget* page);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mountShown();
    void pop();

    Binding<PlanSheetSegment> segment_;
    std::optional<QString> subjectName_;
    std::function<void()> dismiss_;
    QSet<PlanSheetSegment> mounted_;
    QStackedWidget* navigation_ = nullptr;
    SorvelButton* back_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* switchBox_ = nullptr;
    SorvelSegmentedControl* switch_ = nullptr;
    QWidget* across_ = nullptr;
    QWidget* subject_ = nullptr;
    // Each pushed page's opener (the control that had the keyboard under it) and what its going runs.
    struct Pushed {
        QPointer<QWidget> opener;
        std::function<void()> onBack;
    };
    QList<Pushed> pushed_;
};

// The plan home's book map: in the sheet presentation it is pushed onto the sheet titled "All
// sections" and going back sets `shown` to false; in the tab presentation nothing is pushed.
// True when it was pushed.
bool presentBookMap(PlanHomePresentation presentation, PlanSheetView* sheet, Binding<bool> shown,
                    const std::function<QWidget*()>& makeBookMap);

} // namespace sorvel
