// Qt's own floor for the start-up benchmark: the least a note needs from it, a
// frameless window on top with a text editor showing a note's text, and nothing of the
// program. Arguments: x y width height text.
#include <QApplication>
#include <QTextEdit>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 6)
        return 2;
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                       std::atoi(argv[4]));
    auto* text = new QTextEdit(&window);
    text->setFrameShape(QFrame::NoFrame);
    text->setPlainText(QString::fromUtf8(argv[5]));
    text->setGeometry(window.rect());
    window.show();
    return QApplication::exec();
}
