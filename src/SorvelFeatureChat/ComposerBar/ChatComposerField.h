#pragma once

#include "SorvelDesignSystem/Support/PastedImage.h"

#include <QPlainTextEdit>

namespace sorvel {

// The composer's text: grows with its lines up to a limit, then scrolls. Return submits and
// Shift+Return breaks the line; a pasted image is handed on instead of being inserted.
class ChatComposerField final : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumHeight = 180;
    // Between the field's edge and its text.
    static constexpr QMargins padding{10, 8, 10, 8};

    explicit ChatComposerField(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void submitted();
    void imagePasted(const sorvel::PastedImage& image);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int contentHeight() const;
};

} // namespace sorvel
