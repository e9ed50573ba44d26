#pragma once

#include "SorvelPlaces/Documents/DocumentsSchedule.h"

#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace sorvel {

// What the schedule controls of one file read, and where they hand each chosen action.
struct DocumentsScheduleInputs {
    SetFile file{};
    SetFileSchedule schedule{};
    SetFileStudyCalendar calendar{};
    bool finishByAvailable = true;
    std::function<void(const DocumentsScheduleAction&)> onSchedule{};
};

// A full-width row of a row group that opens a menu: symbol, title, an optional value and a chevron.
class DocumentsMenuRow : public QToolButton {
    Q_OBJECT
public:
    DocumentsMenuRow(const QString& symbol, const QString& title, QMenu* menu, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString value_;
};

// The schedule block of a file sheet: one row per schedule item of the file, then, for a file
// buried into the future and not suspended, the day it comes back. Rows only hand on actions.
class DocumentsScheduleBlock : public QWidget {
    Q_OBJECT
public:
    explicit DocumentsScheduleBlock(DocumentsScheduleInputs inputs, QWidget* parent = nullptr);

private:
    DocumentsScheduleInputs inputs_;
};

// The schedule items of a file as entries of `menu` (a file row's menu), Bury as a plain submenu
// with the same content and names as in the sheet.
void addDocumentsScheduleActions(QMenu* menu, const DocumentsScheduleInputs& inputs);
// The Bury menu: "Bury until" presets and "Start on…", the no-fit line when no day fits, and when
// a buried file comes back.
void fillDocumentsBuryMenu(QMenu* menu, const DocumentsScheduleInputs& inputs);

} // namespace sorvel
