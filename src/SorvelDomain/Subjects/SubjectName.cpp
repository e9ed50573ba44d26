/*
 * Cleans up a typed subject name and explains why it cannot be saved, judging the cleaned form
 * rather than the raw text.
 */
#include "SorvelDomain/Subjects/SubjectName.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QStringList>

namespace sorvel::SubjectName {

QString normalized(const QString& name)
{
    // Every Unicode White_Space character lies in the BMP, so testing code units is enough.
    QStringList words;
    QString word;
    for (const QChar c : name) {
        if (c.isSpace()) {
            // The exchange leaves the word empty, so further spaces in a run add nothing: "  Cell
            // Biology " gives "Cell Biology".
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    // The last word has no space after it to close it.
    if (!word.isEmpty())
        words.append(word);
    return words.join(QLatin1Char(' '));
}

std::optional<QString> validationMessage(const QString& name)
{
    const QString normal = normalized(name);
    if (normal.isEmpty())
        return QCoreApplication::translate("Subjects", "Enter a subject name.");
    // Exactly 60 passes; a letter with a separate combining accent counts once.
    if (text::graphemeCount(normal) > maxLength)
        return QCoreApplication::translate("Subjects", "Keep the name to %Ln characters or fewer.", nullptr,
                                           int(maxLength));
    return std::nullopt;
}

} // namespace sorvel::SubjectName
