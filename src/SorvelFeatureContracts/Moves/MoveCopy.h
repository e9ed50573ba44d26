#pragma once

#include <QString>

// The texts of moving material between subjects, looked up anew on every call.
namespace sorvel::MoveCopy {

QString menuCards(qint64 count);
QString menuDeck();
QString menuSubject();
QString menuUndo();
QString pickerTitle();
QString pickerSearch();
QString pickerEmpty();
QString sheetWorking();
QString toastMoved(const QString& subject);
QString toastUndo();
QString toastUndone();

// The action card texts the move notices share with the chat.
QString cardApplied();
QString cardFailed();
QString cardUnavailable();
QString cardNetworkError();

} // namespace sorvel::MoveCopy
