#pragma once

#include <QString>
#include <QStringView>

#include <string>

namespace sorvel {

// A text a parse found: where it stands in the source as written, a stretch of the source itself
// (the source's storage is shared, nothing is copied), otherwise a text of its own. Long texts
// make hundreds of thousands of these, so they are made without an allocation each and are as
// small as a string; a caller that keeps one keeps the whole source alive, as the view showing
// the source does anyway.
class SourceText {
public:
    SourceText() = default;
    SourceText(QString text) : text_(std::move(text)) {}
    SourceText(const char* text) : SourceText(QString::fromUtf8(text)) {}

    // `size` characters of `source` from `offset`; `source` must hold them.
    static SourceText slice(const QString& source, qsizetype offset, qsizetype size)
    {
        return SourceText(stretch(source, offset, size), Stretch{});
    }
    // `part` must view `source`.
    static SourceText slice(const QString& source, QStringView part)
    {
        return slice(source, part.isEmpty() ? 0 : part.data() - source.constData(), part.size());
    }

    // A stretch of this text; `part` must view it.
    SourceText sliced(QStringView part) const { return slice(text_, part); }
    // Whether `part` lies inside this text's own characters.
    bool holds(QStringView part) const
    {
        // By address: `part` may view anything.
        const auto at = quintptr(part.data()), begin = quintptr(text_.constData());
        return !text_.isNull() && at >= begin && at + quintptr(part.size()) * sizeof(QChar) <= begin + quintptr(text_.size()) * sizeof(QChar);
    }

    QStringView view() const { return text_; }
    operator QStringView() const { return view(); }
    // Shared when the text ends where a string does (its storage's end), copied otherwise.
    QString toString() const
    {
        // A stretch of counted storage lies inside it, so the character after it can be read.
        if (text_.data_ptr().isMutable() && text_.constData()[text_.size()] == QChar(u'\0'))
            return text_;
        return view().toString();
    }
    std::string toStdString() const { return view().toString().toStdString(); }

    qsizetype size() const { return text_.size(); }
    const QChar* begin() const { return text_.constData(); }
    const QChar* end() const { return text_.constData() + text_.size(); }
    bool isEmpty() const { return text_.isEmpty(); }

    friend bool operator==(const SourceText& a, const SourceText& b) { return a.view() == b.view(); }
    friend bool operator==(const SourceText& a, QStringView b) { return a.view() == b; }
    friend bool operator==(const SourceText& a, const QString& b) { return a.view() == QStringView(b); }

private:
    struct Stretch {};
    SourceText(QString stretch, Stretch) : text_(std::move(stretch)) {}

    // The characters of `storage` from `offset`, sharing its storage. Such a string need not end
    // in the terminating null a string has, so it never leaves this class as a string (see
    // toString).
    static QString stretch(const QString& storage, qsizetype offset, qsizetype size)
    {
        QString::DataPointer part = storage.data_ptr(); // counted
        part.setBegin(part.data() + offset);
        part.size = size;
        return QString(std::move(part));
    }

    QString text_;
};

} // namespace sorvel

Q_DECLARE_TYPEINFO(sorvel::SourceText, Q_RELOCATABLE_TYPE);
