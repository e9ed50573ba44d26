#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class ThemedText;

// The centred placeholder of a screen without content: a large symbol, a title, an optional
// message and optional actions, in the middle of all the room it is given.
class SorvelEmptyState : public QWidget {
    Q_OBJECT
public:
    SorvelEmptyState(const QString& title, const std::optional<QString>& message, const QString& systemImage,
                     const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

private:
    QWidget* content_ = nullptr;
};

// The dashed tile that starts choosing a file: a document-with-plus symbol, a title and a subtitle
// (both shown verbatim); the whole tile is one button. Its user turns it off while the files it chose
// are taken in; it keeps the keyboard meanwhile and has it back once on.
class SorvelFileChooserTile : public QAbstractButton {
    Q_OBJECT
public:
    SorvelFileChooserTile(const QString& title, const QString& subtitle, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QString subtitle() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString subtitle_;
};

} // namespace sorvel
