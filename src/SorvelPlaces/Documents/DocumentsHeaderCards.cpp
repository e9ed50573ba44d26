/*
 * Builds the widgets that head a subject's documents: the title with its file count and upload
 * button, the invitation to add the first PDFs, and the row that opens the sections. The widgets
 * load nothing themselves: counts come in through constructors and setters, and clicks go out
 * through the callbacks the caller passes. One helper makes the upload button for both the header
 * and the prompt, and another makes the section text for both the first display and later updates,
 * so the two uses stay alike.
 */
#include "SorvelPlaces/Documents/DocumentsHeaderCards.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <climits>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// The default n of -1 is Qt's mark for a text without a number, so no plural form is chosen. A
// large n is capped before the cast because translate() takes an int: 3000000000 becomes
// 2147483647 instead of wrapping to a negative number.
QString cardsTr(const char* text, const char* comment = nullptr, qint64 n = -1)
{
    return QCoreApplication::translate("Documents", text, comment, int(std::min<qint64>(n, INT_MAX)));
}

QFont weighted(T::TextStyle style, T::Weight weight) { return T::font(style, T::Design::default_, weight); }

// An unknown count and a count of 0 both give no text, so the row never reads "0 sections"; 1 is
// the first count that is shown.
std::optional<QString> sectionsText(std::optional<qint64> sectionCount)
{
    if (sectionCount && *sectionCount >= 1)
        return countedText("Documents", "%Ln section", "%Ln sections", *sectionCount);
    return std::nullopt;
}

// The button starts without a parent, so the caller has to add it to a layout, which gives it one.
// The click connection is bound to `owner` and ends when that widget is destroyed. The callback is
// moved into the connection and lives as long as it does; an empty one leaves a button that does
// nothing.
SorvelButton* uploadButton(const QString& symbol, SorvelButtonStyle style, const QString& name,
                           std::function<void()> onUpload, QWidget* owner)
{
    auto* button = new SorvelButton(cardsTr("Upload PDFs"), std::move(style));
    button->setSymbol(symbol);
    button->setObjectName(name);
    QObject::connect(button, &QAbstractButton::clicked, owner, [onUpload = std::move(onUpload)] {
        if (onUpload)
            onUpload();
    });
    return button;
}

} // namespace

DocumentsHeader::DocumentsHeader(std::optional<qint64> fileCount, std::function<void()> onUpload, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documents.header"));
    auto* fit = new FitLayout(FitLayout::Kind::spread, this);
    fit->setContentsMargins(4, 0, 4, 0);
    fit->setSpacing(12);
    auto* titles = new QWidget;
    auto* column = new QVBoxLayout(titles);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new ThemedText(cardsTr("Documents"), [] { return weighted(T::TextStyle::headline, T::Weight::bold); },
                                 C::textPrimary());
    title->setObjectName(QStringLiteral("documents.title"));
    column->addWidget(title);
    count_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary());
    count_->setObjectName(QStringLiteral("documents.fileCount"));
    column->addWidget(count_);
    // Must come after the label exists and has been added to the column. setFileCount() may call
    // setVisible(true), and a label still without a parent would then open as a window of its own.
    setFileCount(fileCount);
    fit->addWidget(titles);
    fit->addWidget(uploadButton(QStringLiteral("square.and.arrow.up"), SorvelSecondaryButtonStyle{44},
                                QStringLiteral("documents.uploadPDFs"), std::move(onUpload), this));
}

void DocumentsHeader::setFileCount(std::optional<qint64> fileCount)
{
    // A count of 0 is a known count and is shown. Without a count the label keeps its old text but
    // is hidden, so the text is out of sight until a new count replaces it.
    if (fileCount)
        count_->setText(countedText("Documents", "%Ln file", "%Ln files", *fileCount));
    count_->setVisible(fileCount.has_value());
}

AddStudyMaterialsPrompt::AddStudyMaterialsPrompt(QWidget* hint, const QString& buttonIdentifier,
                                                 std::function<void()> onUpload, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("icloud.and.arrow.up"),
                                  [] { return weighted(T::TextStyle::title3, T::Weight::semibold); }, C::accentText()),
                   0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ThemedText(cardsTr("Add study materials"),
                                    [] { return weighted(T::TextStyle::subheadline, T::Weight::semibold); },
                                    C::textPrimary()));
    // A null hint is allowed and leaves the title alone. Otherwise the layout makes the hint a
    // child of this prompt, which then owns it.
    if (hint)
        texts->addWidget(hint);
    // The stretch of 1 against the symbol's 0 hands the spare width to the texts, so the symbol
    // keeps its own size at the left.
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto* upload = uploadButton(QStringLiteral("doc.text"), SorvelPrimaryButtonStyle{}, buttonIdentifier,
                                std::move(onUpload), this);
    upload->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(upload);
}

DocumentsAddMaterialsCard::DocumentsAddMaterialsCard(std::function<void()> onUpload, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("documents.addMaterials"));
    auto* hint = new ThemedText(QCoreApplication::translate("Documents", "Upload one or more PDFs to get started",
                                                            "Under Add study materials on a subject with no files"),
                                [] { return T::caption().font(); }, C::textSecondary());
    // The header's upload button carries the same object name, so a lookup by that name finds the
    // button whichever of the two widgets is up.
    auto* prompt = new AddStudyMaterialsPrompt(hint, QStringLiteral("documents.uploadPDFs"), std::move(onUpload));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(prompt, 16));
}

DocumentsAllSectionsRow::DocumentsAllSectionsRow(std::optional<qint64> sectionCount, std::function<void()> onOpen,
                                                 QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new SorvelRowGroup;
    // Kept as a member so that a later count changes only the meta text; the row and its open
    // callback stay as they are.
    row_ = new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("list.bullet.indent")),
        .title = QCoreApplication::translate("Documents", "All sections", "Row under Today that opens the Book map"),
        .meta = sectionsText(sectionCount),
        .showsChevron = true,
        .identifier = QStringLiteral("documents.allSections"),
        .onOpen = std::move(onOpen),
    });
    group->addRow(row_);
    layout->addWidget(group);
}

void DocumentsAllSectionsRow::setSectionCount(std::optional<qint64> sectionCount) { row_->setMeta(sectionsText(sectionCount)); }

} // namespace sorvel

#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "moc_DocumentsHeaderCards.cpp"
