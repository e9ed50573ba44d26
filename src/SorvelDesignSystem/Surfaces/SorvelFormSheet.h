#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

namespace sorvel {

class SorvelButton;
class ThemedText;

// A sheet that creates or edits something: a bar with Cancel at the leading edge, the title and
// the confirming action at the trailing edge (the default button, so Return presses it), over a
// scrolling body on the app background. Cancel dismisses the sheet; the confirming action only
// emits `confirmed`, and the owner dismisses the sheet once the work is done. Shown through
// SorvelSheetHost.
class SorvelFormSheet : public QWidget {
    Q_OBJECT
public:
    SorvelFormSheet(const QString& title, const QString& confirmTitle, QWidget* content, QWidget* parent = nullptr);

    void setSheetTitle(const QString& title);
    QString sheetTitle() const;
    SorvelButton* cancelButton() const { return cancel_; }
    SorvelButton* confirmButton() const { return confirm_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Takes the sheet away: dismisses the host it is shown in, else closes it.
    void dismiss();

    // As tall as the bar and the whole form (the host keeps it inside the window, where the form
    // scrolls), so a sheet sized to its content grows with the form rather than scrolling early.
    QSize sizeHint() const override;

signals:
    void confirmed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SorvelButton* cancel_;
    SorvelButton* confirm_;
    ThemedText* title_;
    QScrollArea* scroll_;
};

} // namespace sorvel
