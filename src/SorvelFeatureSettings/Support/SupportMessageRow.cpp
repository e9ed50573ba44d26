/*
 * Builds one conversation entry once, in the constructor, and fills in its texts in refresh(). The
 * role given at construction fixes the layout: a system message gets only notice_, others get
 * bubble_, text_ and footer_, and refresh() chooses its path by whether notice_ exists. update()
 * replaces the stored message and receipt and refreshes the same widgets, so the side and the
 * sender line remain those of the first message.
 */
#include "SorvelFeatureSettings/Support/SupportMessageRow.h"

#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureSettings/Views/FilledPanel.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// The optional key is Qt's disambiguation argument, which lets one English text have different
// translations.
QString localized(const char* text, const char* key = nullptr) { return QCoreApplication::translate("Support", text, key); }

constexpr int farEdgeGap = 44;

} // namespace

SupportMessageRow::SupportMessageRow(const SupportMessage& message, std::optional<SupportReadReceipt> receipt, QWidget* parent)
    : QWidget(parent), message_(message), receipt_(receipt)
{
    setObjectName(QStringLiteral("support.message.") + message.id);
    // This branch returns early and leaves bubble_, text_ and footer_ null, so code that uses them
    // must check notice_ first, as refresh() does.
    if (message.role == SupportRole::system) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 6, 0, 6);
        notice_ = new ThemedText(QString(), [] { return T::caption().font(); }, C::textSecondary(), this);
        notice_->setAlignment(Qt::AlignHCenter);
        layout->addWidget(notice_);
        refresh();
        return;
    }
    const bool mine = message.role == SupportRole::user;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Made without a parent; adding it to the row below gives it to this widget.
    bubble_ = new FilledPanel({.fill = mine ? C::accentTint() : C::surface(), .radius = 14, .padding = 0,
                               .outline = C::border().opacity(0.7)});
    bubble_->column()->setContentsMargins(16, 10, 16, 10);
    bubble_->column()->setSpacing(4);
    const Qt::Alignment side = mine ? Qt::AlignRight : Qt::AlignLeft;
    auto* sender = new ThemedText(mine ? localized("You") : localized("Support"),
                                  [] { return T::font(T::TextStyle::caption2, T::Design::default_, T::Weight::semibold); },
                                  C::textSecondary());
    sender->setWrap(false);
    bubble_->column()->addWidget(sender, 0, side);
    text_ = new QLabel;
    // QLabel's default format would render a message that looks like markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setObjectName(QStringLiteral("support.message.text"));
    text_->setAlignment(side);
    bubble_->column()->addWidget(text_);
    footer_ = new ThemedText(QString(), [] { return T::caption2().font(); }, C::textTertiary());
    footer_->setWrap(false);
    footer_->setObjectName(QStringLiteral("support.message.footer"));
    bubble_->column()->addWidget(footer_, 0, side);
    // The far side keeps at least 44 points free; no alignment on the bubble, so its text wraps
    // to the width it gets.
    const auto farSide = [row] { row->addSpacerItem(new QSpacerItem(farEdgeGap, 0, QSizePolicy::Expanding, QSizePolicy::Minimum)); };
    // The order of adding decides the side: a spacer before the bubble pushes it right, one after
    // it keeps it left.
    if (mine)
        farSide();
    row->addWidget(bubble_);
    if (!mine)
        farSide();
    // text_ is a plain QLabel, unlike the ThemedText parts, so its colour and font are set here
    // when the theme changes.
    onThemeChange(this, [this] {
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, C::textPrimary().current());
        text_->setPalette(palette);
        text_->setFont(T::body().font());
    });
    refresh();
}

QString SupportMessageRow::receiptText(SupportReadReceipt receipt)
{
    // Whatever is not read shows as sent.
    return receipt == SupportReadReceipt::read ? localized("Read", "support.receipt.read") : localized("Sent");
}

// This name hides QWidget::update within the class, so a plain repaint has to be asked for as
// QWidget::update().
void SupportMessageRow::update(const SupportMessage& message, std::optional<SupportReadReceipt> receipt)
{
    if (message == message_ && receipt == receipt_)
        return;
    message_ = message;
    receipt_ = receipt;
    refresh();
}

void SupportMessageRow::refresh()
{
    if (notice_) {
        notice_->setText(message_.text);
        setAccessibleName(localized("Support update: %1").arg(message_.text));
        return;
    }
    text_->setText(message_.text);
    QString footer = LocaleText::timeOfDay(message_.createdAt, QTimeZone::systemTimeZone(), QLocale());
    // The accessible name joins sender, text and receipt: in English, the user's "Hello" with an
    // unread receipt gives "You: Hello, Sent". The time appears only in the footer.
    QString label = (message_.role == SupportRole::user ? localized("You") : localized("Support")) + QStringLiteral(": ")
        + message_.text;
    // A message without a receipt shows the time alone.
    if (receipt_) {
        footer += QStringLiteral("  ") + localized("•") + QStringLiteral("  ") + receiptText(*receipt_);
        label += QStringLiteral(", ") + receiptText(*receipt_);
    }
    footer_->setText(footer);
    setAccessibleName(label);
}

} // namespace sorvel
