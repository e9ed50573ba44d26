#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

namespace sorvel {

class SorvelButton;
class ThemedText;

// The line above the composer naming the files later questions search ("Searching: a.pdf and
// b.pdf"), with "Change" to pick others.
class ChatFileChoiceStrip final : public QWidget {
    Q_OBJECT
public:
    explicit ChatFileChoiceStrip(std::function<void()> onChange, QWidget* parent = nullptr);

    void setFiles(const QStringList& files, bool canChange);
    static QString text(const QStringList& files);
    SorvelButton* changeButton() const { return change_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedText* text_;
    SorvelButton* change_;
};

} // namespace sorvel
