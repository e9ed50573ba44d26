#include "SorvelMarkdown/Views/MarkdownInlineText.h"

#include "SorvelMarkdown/Inline/InlineSpans.h"
#include "SorvelMarkdown/Math/MathSegment.h"
#include "SorvelMarkdown/Views/MathMetrics.h"

#include <QDesktopServices>

#include <algorithm>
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
    // Most texts a view shows (a heading, a list item, a table cell) hold neither a formula (which
    // needs a dollar or a backslash) nor anything the span rules act on: one plain run as written.
    AttributedText result;
    if (InlineSpans::isPlainWithout(text, u'$')) {
        if (!text.isEmpty())
            result.runs.emplace_back(text);
        return result;
    }

    // The pieces of plain text and the formulas in text order, kept between texts on the thread: a
    // view reads many short texts.
    struct Part {
        QStringView piece; // plain text
        int formula;       // or the index of a formula
    };
    thread_local std::vector<Part> parts;
    thread_local std::vector<QStringView> formulas;
    thread_local QList<qsizetype> placeholders;
    parts.clear();
    formulas.clear();
    placeholders.clear();
    struct Source final : MathSegment::Visitor {
        const SourceText& read;
        bool elsewhere = false; // a piece the text does not hold as it is (an escaped dollar)

        explicit Source(const SourceText& read) : read(read) {}
        void text(QStringView piece) override
        {
            if (piece.isEmpty())
                return;
            elsewhere = elsewhere || !read.holds(piece);
            parts.push_back({piece, -1});
        }
        void formula(const MathSegment::Match& formula) override
        {
            parts.push_back({{}, int(formulas.size())});
            formulas.push_back(formula.content);
        }
    } source(text);
    MathSegment::visit(text.view(), source);
    // Formulas share the text's storage, as the runs do.
    if (!formulas.empty())
        result.formulas.reserve(qsizetype(formulas.size()));
    for (const QStringView formula : formulas)
        result.formulas.append(text.sliced(formula));
    if (formulas.empty() && parts.size() == 1 && !source.elsewhere) {
        // Text without formulas or escaped dollars is read where it is.
        InlineMarkdown::parse(text.sliced(parts.front().piece), {}, result.runs);
    } else if (!formulas.empty() && !source.elsewhere &&
               std::all_of(parts.begin(), parts.end(),
                           [](const Part& part) { return part.formula >= 0 || InlineSpans::isPlain(part.piece); })) {
        // Plain text between formulas is its stretches as written and the formulas' stand-ins, as
        // the span rules would read the joined text.
        result.runs.reserve(qsizetype(parts.size()));
        for (const Part& part : parts)
            result.runs.append(part.formula >= 0 ? InlineMarkdown::objectRun(part.formula) : InlineRun(text.sliced(part.piece)));
    } else {
        // The pieces joined, each formula a stand-in character; a stand-in character already in the
        // text is told apart by its position, so it never takes a formula's place. Made at its
        // final size and filled in place.
        qsizetype size = 0;
        for (const Part& part : parts)
            size += part.formula >= 0 ? 1 : part.piece.size();
        QString joined(size, Qt::Uninitialized);
        QChar* out = joined.data();
        for (const Part& part : parts) {
            if (part.formula >= 0) {
                placeholders.append(out - joined.constData());
                *out++ = mathPlaceholder;
            } else {
                out = std::copy(part.piece.begin(), part.piece.end(), out);
            }
        }
        InlineMarkdown::parse(SourceText(std::move(joined)), placeholders, result.runs);
    }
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
