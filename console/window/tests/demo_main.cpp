// The demo window on screen; with --screenshot FILE it saves its picture and exits.
#include "console/window/string_constants.h"
#include "demo_window.h"

#include <QApplication>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    console::TStringConstantsForm texts;
    auto window = console::demo::buildDemoWindow();
    window->show();
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        QTimer::singleShot(100, [&] { QApplication::exit(window->grab().save(file) ? 0 : 1); });
    }
    return app.exec();
}
