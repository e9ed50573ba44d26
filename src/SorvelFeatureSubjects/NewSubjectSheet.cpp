#include "SorvelFeatureSubjects/NewSubjectSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace sorvel {

namespace {
QString localized(const char* text) { return QCoreApplication::translate("NewSubject", text); }
} // namespace

NewSubjectSheet::NewSubjectSheet(NewSubjectViewModel& viewModel,
                                 std::function<void(const NewSubjectViewModel::Outcome& outcome)> onCreated,
                                 std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent)
    : QDialog(parent), viewModel_(&viewModel), onCreated_(std::move(onCreated)), onOpenExisting_(std::move(onOpenExisting))
{
    setObjectName(QStringLiteral("newSubject.sheet"));
    setWindowTitle(localized("New subject"));
    auto* title = new QLabel(localized("New subject"));
    name_ = new QLineEdit(viewModel.name());
    name_->setObjectName(QStringLiteral("newSubject.name"));
    name_->setPlaceholderText(localized("Subject name"));
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("newSubject.error"));
    error_->setWordWrap(true);
    auto* cancel = new SorvelButton(localized("Cancel"), SorvelGhostButtonStyle{});
    cancel->setObjectName(QStringLiteral("newSubject.cancel"));
    create_ = new SorvelButton(localized("Create"), SorvelPrimaryButtonStyle{});
    create_->setObjectName(QStringLiteral("newSubject.create"));
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(create_, &QAbstractButton::clicked, this, &NewSubjectSheet::create);
    connect(name_, &QLineEdit::returnPressed, this, &NewSubjectSheet::create);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (viewModel_)
            viewModel_->setName(text);
    });
    connect(&viewModel, &NewSubjectViewModel::changed, this, &NewSubjectSheet::refresh);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(create_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(name_);
    layout->addWidget(error_);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(560, 480);
    refresh();
}

void NewSubjectSheet::refresh()
{
    if (!viewModel_)
        return;
    if (name_->text() != viewModel_->name())
        name_->setText(viewModel_->name());
    error_->setText(viewModel_->errorMessage().value_or(QString()));
    error_->setVisible(viewModel_->errorMessage().has_value());
    create_->setEnabled(!viewModel_->isCreating() && !viewModel_->trimmedName().isEmpty());
}

void NewSubjectSheet::create()
{
    if (!viewModel_)
        return;
    const QPointer<NewSubjectSheet> self(this);
    viewModel_->create([self](const std::optional<NewSubjectViewModel::Outcome>& outcome) {
        if (!self || !outcome)
            return;
        self->handedOver_ = true;
        if (self->onCreated_)
            self->onCreated_(*outcome);
    });
}

void NewSubjectSheet::done(int result)
{
    if (viewModel_)
        viewModel_->sheetDidDisappear(handedOver_);
    QDialog::done(result);
}

} // namespace sorvel
