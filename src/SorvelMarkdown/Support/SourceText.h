#pragma once

#include <QString>
#include <QStringView>

#include <string>

namespace sorvel {

// A text a parse found: where it stands in the source as written, a stretch of the source itself
// (the source's storage is shared, nothing is copied), otherwise a text of its own. Long texts
// make hundreds of thousands of these, so they are made without an allocation each; a caller
// that keeps one keeps the whole source alive, as the view showing the source does anyway.
class SourceText {
public:
    SourceText() = default;
    SourceText(QString text) : storage_(std::move(text)), size_(storage_.size()) {}
    SourceText(const char* text) : SourceText(QString::fromUtf8(text)) {}

    // `size` characters of `source` from `offset`; `source` must hold them.
    static SourceText slice(const QString& source, qsizetype offset, qsizetype size) { return {source, offset, size}; }
    // `part` must view `source`.
    static SourceText slice(const QString& source, QStringView part)
    {
        return slice(source, part.isEmpty() ? 0 : part.data() - source.constData(), part.size());
    }

    // A stretch of this text; `part` must view it.
    SourceText sliced(QStringView part) const
    {
        return slice(storage_, part.isEmpty() ? offset_ : offset_ + (part.data() - view().data()), part.size());
    }
    // Whether `part` lies inside this text's own characters.
    bool holds(QStringView part) const
    {
        // By address: `part` may view anything.
        const auto at = quintptr(part.data()), begin = quintptr(storage_.constData() + offset_);
        return !storage_.isNull() && at >= begin && at + quintptr(part.size()) * sizeof(QChar) <= begin + quintptr(size_) * sizeof(QChar);
    }

    QStringView view() const { return QStringView(storage_).sliced(offset_, size_); }
    operator QStringView() const { return view(); }
    // Copied only when it is part of a longer text.
    QString toString() const { return offset_ == 0 && size_ == storage_.size() ? storage_ : view().toString(); }
    std::string toStdString() const { return view().toString().toStdString(); }

    qsizetype size() const { return size_; }
    const QChar* begin() const { return view().begin(); }
    const QChar* end() const { return view().end(); }
    bool isEmpty() const { return size_ == 0; }

    friend bool operator==(const SourceText& a, const SourceText& b) { return a.view() == b.view(); }
    friend bool operator==(const SourceText& a, QStringView b) { return a.view() == b; }
    friend bool operator==(const SourceText& a, const QString& b) { return a.view() == QStringView(b); }

private:
    SourceText(const QString& storage, qsizetype offset, qsizetype size) : storage_(storage), offset_(offset), size_(size) {}

    QString storage_;
    qsizetype offset_ = 0;
    qsizetype size_ = 0;
};

} // namespace sorvel

Q_DECLARE_TYPEINFO(sorvel::SourceText, Q_RELOCATABLE_TYPE);
