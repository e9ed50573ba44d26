/*
 * Offers three ways to attach one PDF: whole, by chapter, or whole with a focus phrase. The first
 * and last call onSelect directly, while the chapter button pushes a second screen that is given
 * the same onSelect, so a choice on either screen reaches the same callback. The focus field
 * controls whether the semantic button can be pressed.
 */
#include "SorvelFeatureChat/AttachmentPicker/ChatPdfScopePickerView.h"

#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatPdfChapterPickerView.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sorvel {

ChatPdfScopePickerView::ChatPdfScopePickerView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.picker.scope"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    stack->addWidget(new SorvelSectionHeader(chatTr("Whole PDF"), nullptr, this));
    auto* whole = new SorvelButton(chatTr("Whole PDF"), SorvelActionRowButtonStyle{}, this);
    whole->setSymbol(QStringLiteral("doc.richtext"));
    whole->setObjectName(QStringLiteral("chat.picker.wholePdf"));
    connect(whole, &QAbstractButton::clicked, this, [this] {
        inputs_.onSelect(ChatAttachment{ChatAttachment::Pdf{inputs_.file.id, inputs_.file.fileName}});
    });
    stack->addWidget(whole);

    stack->addWidget(new SorvelSectionHeader(chatTr("Chapters"), nullptr, this));
    auto* chapters = new SorvelButton(chatTr("Pick a chapter"), SorvelActionRowButtonStyle{}, this);
    chapters->setObjectName(QStringLiteral("chat.picker.pickChapter"));
    connect(chapters, &QAbstractButton::clicked, this, [this] {
        // Each click makes a fresh screen without a parent and hands it to push. Being new, it
        // reads the outline when it is first shown, even if an earlier one had already done so.
        inputs_.push(new ChatPdfChapterPickerView({.dependencies = inputs_.dependencies, .setId = inputs_.setId,
                                                   .file = inputs_.file, .onSelect = inputs_.onSelect}),
                     chatTr("Pick Chapter"));
    });
    stack->addWidget(chapters);

    stack->addWidget(new SorvelSectionHeader(chatTr("Semantic"), nullptr, this));
    focus_ = new QLineEdit(this);
    focus_->setObjectName(QStringLiteral("chat.picker.focus"));
    focus_->setPlaceholderText(chatTr("Focus (optional)"));
    focus_->setAccessibleName(chatTr("Focus (optional)"));
    stack->addWidget(sorvelFieldStyle(focus_));
    useSemantic_ = new SorvelButton(chatTr("Use semantic scope"), SorvelSecondaryButtonStyle{}, this);
    useSemantic_->setObjectName(QStringLiteral("chat.picker.useSemantic"));
    // Set by hand because textChanged reports later edits and not the field's initial empty text.
    useSemantic_->setEnabled(false);
    // Trimming keeps the button off for a focus made of spaces alone.
    connect(focus_, &QLineEdit::textChanged, this,
            [this](const QString& text) { useSemantic_->setEnabled(!text.trimmed().isEmpty()); });
    connect(useSemantic_, &QAbstractButton::clicked, this, [this] {
        // Typing "  cell division " sends the query "cell division"; a blank focus would send no
        // query instead of an empty string.
        const QString query = focus_->text().trimmed();
        inputs_.onSelect(ChatAttachment{ChatAttachment::Pdf{inputs_.file.id, inputs_.file.fileName,
                                                            query.isEmpty() ? std::nullopt : std::optional(query)}});
    });
    stack->addWidget(useSemantic_);
    stack->addStretch(1);
}

} // namespace sorvel

#include "moc_ChatPdfScopePickerView.cpp"
