#include "SorvelFeatureSubjects/NewSubjectSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {
QString localized(const char* text) { return QCoreApplication::translate("NewSubject", text); }
} // namespace

NewSubjectSheet::NewSubjectSheet(NewSubjectViewModel& viewModel,
                                 std::function<void(const NewSubjectViewModel::Outcome& outcome)> onCreated,
                                 std::function<void(const FlashcardSet& subject)> onOpenExisting, QWidget* parent)
    : SorvelFormSheet(localized("New subject"), localized("Create"), new QWidget, parent)
    , viewModel_(&viewModel)
    , onCreated_(std::move(onCreated))
    , onOpenExisting_(std::move(onOpenExisting))
{
    setObjectName(QStringLiteral("newSubject.sheet"));
    cancelButton()->setObjectName(QStringLiteral("newSubject.cancel"));
    confirmButton()->setObjectName(QStringLiteral("newSubject.create"));
    connect(this, &SorvelFormSheet::confirmed, this, &NewSubjectSheet::create);

    QWidget* body = scrollArea()->widget();
    name_ = new QLineEdit(viewModel.name(), body);
    name_->setObjectName(QStringLiteral("newSubject.name"));
    name_->setPlaceholderText(localized("Subject name"));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (viewModel_)
            viewModel_->setName(text);
    });
    error_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); }, Theme::Colors::dangerText(), body);
    error_->setObjectName(QStringLiteral("newSubject.error"));
    connect(&viewModel, &NewSubjectViewModel::changed, this, &NewSubjectSheet::refresh);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 20, 16, 20);
    layout->setSpacing(12);
    layout->addWidget(new SorvelLabeledField(localized("Name"), sorvelFieldStyle(name_), body));
    layout->addWidget(error_);
    layout->addStretch(1);
    // A short form: the sheet is as tall as its content, not the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    setMinimumHeight(240);
    refresh();
    setFocusProxy(name_);
}

void NewSubjectSheet::refresh()
{
    if (!viewModel_)
        return;
    if (name_->text() != viewModel_->name())
        name_->setText(viewModel_->name());
    error_->setText(viewModel_->errorMessage().value_or(QString()));
    error_->setVisible(viewModel_->errorMessage().has_value());
    confirmButton()->setEnabled(!viewModel_->isCreating() && !viewModel_->trimmedName().isEmpty());
}

void NewSubjectSheet::create()
{
    if (!viewModel_ || !confirmButton()->isEnabled())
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

void NewSubjectSheet::didDisappear()
{
    if (viewModel_)
        viewModel_->sheetDidDisappear(handedOver_);
}

} // namespace sorvel
