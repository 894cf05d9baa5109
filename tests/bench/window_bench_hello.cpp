// The yardstick for the window's start-up: a Qt "hello" label and nothing
// else, started the same way as the program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label(QStringLiteral("hello"));
  label.show();
  return app.exec();
}
