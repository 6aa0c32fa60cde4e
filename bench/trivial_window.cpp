// The floor of the start-up benchmark: the least a Qt widgets program does to put a window on the screen.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("登录"));
    window.resize(400, 300);
    window.show();
    return application.exec();
}
