#include "SorvelMarkdown/Views/MarkdownInlineText.h"

#include "SorvelMarkdown/Math/MathSegment.h"
#include "SorvelMarkdown/Views/MathMetrics.h"

#include <QDesktopServices>

#include <vector>

namespace sorvel {

using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

constexpr QChar mathPlaceholder(0xE000);

} // namespace

MarkdownInlineText::MarkdownInlineText(SourceText text, TextStyle style, Weight weight, QColor foregroundColor,
                                       MarkdownTheme theme, QWidget* parent)
    : InlineTextView(parent), text_(std::move(text)), style_(style), weight_(weight),
      foregroundColor_(std::move(foregroundColor)), theme_(std::move(theme))
{
    // A host decides what its links do; without one, as the platform does for links in text: web
    // links open in the browser, anything else is left to whoever listens.
    connect(this, &InlineTextView::linkActivated, this, [open = theme_.openLink](const QUrl& url) {
        if (open)
            open(url);
        else if (url.scheme() == u"https" || url.scheme() == u"http")
            QDesktopServices::openUrl(url);
    });
    compose();
}

MarkdownInlineText::AttributedText MarkdownInlineText::attributedText(const SourceText& text)
{
    // Where the formulas are and where their stand-ins go, kept between texts on the thread: a view
    // reads many short texts.
    thread_local std::vector<QStringView> formulas;
    thread_local QList<qsizetype> placeholders;
    formulas.clear();
    placeholders.clear();
    // Text without formulas or escaped dollars is read where it is: its one piece is copied only
    // when another follows.
    struct Source final : MathSegment::Visitor {
        // Made at the size of the text, which it never passes, filled in place and cut to what it
        // holds.
        QString joined;
        QChar* out = nullptr; // where the joined text goes on, once it is made
        QStringView only;
        qsizetype room = 0;

        void put(QStringView piece) { out = std::copy(piece.begin(), piece.end(), out); }
        void copyOnly()
        {
            if (!out && room > 0) {
                joined = QString(room, Qt::Uninitialized);
                out = joined.data();
            }
            if (out)
                put(only);
            only = {};
        }
        QString take()
        {
            joined.resize(out - joined.constData());
            out = nullptr;
            return std::move(joined);
        }
        void text(QStringView piece) override
        {
            if (piece.isEmpty())
                return;
            if (!out && only.isEmpty() && placeholders.isEmpty()) {
                only = piece;
                return;
            }
            copyOnly();
            put(piece);
        }
        void formula(const MathSegment::Match& formula) override
        {
            copyOnly();
            placeholders.append(out - joined.constData());
            *out++ = mathPlaceholder;
            formulas.push_back(formula.content);
        }
    } source;
    source.room = text.size();
    MathSegment::visit(text.view(), source);
    AttributedText result;
    // Formulas share the text's storage, as the runs do.
    if (!formulas.empty())
        result.formulas.reserve(qsizetype(formulas.size()));
    for (const QStringView formula : formulas)
        result.formulas.append(text.sliced(formula));
    // A stand-in character already in the text is told apart by its position, so it never takes
    // a formula's place.
    // The one piece may be an escaped dollar, which the text does not hold as it is.
    if (source.out || !text.holds(source.only))
        source.copyOnly();
    result.runs = InlineMarkdown::parse(source.out ? SourceText(source.take()) : text.sliced(source.only), placeholders);
    if (!result.formulas.isEmpty()) {
        const auto shown = [&](const InlineRun& run) {
            return run.object >= 0 ? result.formulas[run.object].view() : run.text.view();
        };
        qsizetype size = 0;
        for (const auto& run : std::as_const(result.runs))
            size += shown(run).size();
        QString label(size, Qt::Uninitialized);
        if (size > 0) {
            QChar* out = label.data();
            for (const auto& run : std::as_const(result.runs)) {
                const QStringView piece = shown(run);
                out = std::copy(piece.begin(), piece.end(), out);
            }
        }
        result.label = std::move(label);
    }
    return result;
}

QTextCharFormat MarkdownInlineText::runFormat(const InlineRun& run, const QFont& font, const QFont& codeFont,
                                              const QColor& foreground, const MarkdownTheme& theme)
{
    QTextCharFormat format;
    format.setFont(run.styles & InlineRun::code ? codeFont : font);
    if (run.styles & InlineRun::strong)
        format.setFontWeight(QFont::Bold);
    if (run.styles & InlineRun::emphasis)
        format.setFontItalic(true);
    if (run.styles & InlineRun::strikethrough)
        format.setFontStrikeOut(true);
    format.setForeground(foreground);
    if (!run.link.isEmpty()) {
        format.setForeground(theme.accentText);
        format.setFontUnderline(true);
    }
    return format;
}

void MarkdownInlineText::compose()
{
    const AttributedText composed = attributedText(text_);
    const QFont font = theme_.fontFor(style_, Design::default_, weight_);
    const QFont codeFont = theme_.fontFor(style_, Design::monospaced, Weight::regular);
    const qreal ratio = devicePixelRatioF();

    QList<InlinePiece> pieces;
    for (const auto& run : composed.runs) {
        InlinePiece piece;
        piece.format = runFormat(run, font, codeFont, foregroundColor_, theme_);
        if (!run.link.isEmpty())
            piece.link = QUrl(run.link, QUrl::TolerantMode);
        if (run.object >= 0) {
            const QString latex = composed.formulas[run.object].toString();
            piece.text = u'$' + latex + u'$';
            piece.formula = MathTypesetter::Request{latex, MathMetrics::inlinePointSize(style_), foregroundColor_,
                                                    false, ratio};
        } else {
            piece.text = run.text.toString();
        }
        pieces.append(std::move(piece));
    }
    setPieces(std::move(pieces), font);
    setAccessibleName(composed.label.value_or(InlineMarkdown::plainText(composed.runs)));
}

} // namespace sorvel
