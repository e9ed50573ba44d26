/*
 * Lays out an icon, the sentence naming the searched files and a "Change" button on a rounded
 * background. The owner sets the files and whether they may be changed through setFiles(), and
 * hears of a press through the callback given at construction.
 */
#include "SorvelFeatureChat/ChatView/ChatFileChoiceStrip.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

// The space is added here and not kept in the translated word. The names are joined for the
// default locale, read anew on each call.
QString ChatFileChoiceStrip::text(const QStringList& files)
{
    return QCoreApplication::translate("Chat", "Searching:", "chatHome.files.strip.searching") + u' ' +
           LocaleText::andList(files, QLocale());
}

ChatFileChoiceStrip::ChatFileChoiceStrip(std::function<void()> onChange, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chat.fileChoice.strip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("doc.text.magnifyingglass"), [] { return Theme::Typography::font(TextStyle::caption); },
                                  Colors::accentText(), this));
    text_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textPrimary(), this);
    text_->setMaximumLines(2);
    text_->setObjectName(QStringLiteral("chat.fileChoice.stripText"));
    // The stretch gives the text the spare width, so the button stays at the trailing edge; long
    // lists stop at two lines.
    row->addWidget(text_, 1);
    change_ = new SorvelButton(QCoreApplication::translate("Chat", "Change", "chatHome.files.change"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption;
        look.weight = Weight::semibold;
        look.labelColor = Colors::accentText();
        // The label is small, so the minimum size keeps the area to press at 44 by 44.
        look.minimumSize = QSizeF(44, 44);
        look.dims = true;
        return look;
    }, this);
    change_->setObjectName(QStringLiteral("chat.fileChoice.stripChange"));
    // Called without a test, so `onChange` has to hold a function.
    connect(change_, &QAbstractButton::clicked, this, [onChange = std::move(onChange)] { onChange(); });
    row->addWidget(change_);
}

// The spoken name follows the shown text. Without `canChange` the button stays visible but off.
void ChatFileChoiceStrip::setFiles(const QStringList& files, bool canChange)
{
    text_->setText(text(files));
    setAccessibleName(text(files));
    change_->setEnabled(canChange);
}

void ChatFileChoiceStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 12), Colors::surfaceMuted().current());
}

} // namespace sorvel

#include "moc_ChatFileChoiceStrip.cpp"
