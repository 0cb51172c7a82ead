// The floor of the start-up benchmark: a bare Qt Widgets window that shows
// one line of text, so it pays for the platform, the window and the font
// system as Travik does, and for nothing of Travik's own.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("Travik \u2014 Gym Management"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
