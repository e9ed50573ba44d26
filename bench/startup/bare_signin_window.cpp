// The sign-in screen's texts in plain Qt widgets: the same window, the same column of labels,
// buttons and fields in a scroll area, in the same eight faces and sizes of the program's font (so
// it makes as many font engines as the program's first screen), without the program's own drawing
// (shadows, logo, rounded fills). A second yardstick of the start-up benchmark beside the bare
// window: what the first screen's text costs Qt alone. Prints "first-paint" once its first frame
// is painted, then quits.
#include "SorvelMac/Program/FirstPaintProbe.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QFont face(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Manrope"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

template <typename Widget>
Widget* inFace(Widget* widget, int pixelSize, QFont::Weight weight)
{
    widget->setFont(face(pixelSize, weight));
    return widget;
}

QLineEdit* field(const QString& placeholder)
{
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setFixedHeight(48);
    return inFace(edit, 15, QFont::DemiBold);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setFont(face(13, QFont::Normal));
    sorvel::FirstPaintProbe probe;
    application.installEventFilter(&probe);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setMinimumSize(1080, 720);
    window.resize(1360, 860);

    auto* column = new QWidget;
    column->setFixedWidth(420);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(24, 32, 24, 32);
    form->setSpacing(16);
    form->addWidget(inFace(new QLabel(QStringLiteral("Sorvel")), 28, QFont::DemiBold), 0, Qt::AlignHCenter);
    form->addWidget(inFace(new QLabel(QStringLiteral("Sign in to continue")), 15, QFont::Normal), 0, Qt::AlignHCenter);
    auto* modes = new QHBoxLayout;
    modes->addWidget(inFace(new QPushButton(QStringLiteral("Sign In")), 13, QFont::DemiBold));
    modes->addWidget(inFace(new QPushButton(QStringLiteral("Sign Up")), 13, QFont::DemiBold));
    form->addLayout(modes);
    for (const QString& title : {QStringLiteral("Continue with Google"), QStringLiteral("Sign in with Apple")}) {
        auto* button = inFace(new QPushButton(title), 15, QFont::DemiBold);
        button->setMinimumHeight(48);
        form->addWidget(button);
    }
    form->addWidget(inFace(new QLabel(QStringLiteral("or use email")), 12, QFont::Normal), 0, Qt::AlignHCenter);
    form->addWidget(field(QStringLiteral("Email")));
    QLineEdit* password = field(QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    form->addWidget(password);
    auto* forgot = inFace(new QPushButton(QStringLiteral("Forgot password?")), 13, QFont::Normal);
    forgot->setFlat(true);
    form->addWidget(forgot, 0, Qt::AlignRight);
    auto* submit = inFace(new QPushButton(QStringLiteral("Sign In")), 15, QFont::DemiBold);
    submit->setMinimumHeight(48);
    form->addWidget(submit);
    auto* demo = inFace(new QPushButton(QStringLiteral("Explore the Demo")), 15, QFont::Bold);
    demo->setFlat(true);
    form->addWidget(demo, 0, Qt::AlignHCenter);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addStretch(1);
    pageLayout->addWidget(column, 0, Qt::AlignHCenter);
    pageLayout->addStretch(1);
    // The screen's own text face, which the scroll area measures its size hint in.
    auto* scroll = inFace(new QScrollArea, 17, QFont::Normal);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    window.show();
    return application.exec();
}
