#pragma once
// The one application object of the benchmark run, made by whichever
// benchmark needs it first (a widgets application: the view is a widget).
#include <QApplication>

#include <cstdlib>

inline QGuiApplication& GuiApp() {
    static int argc = 1;
    static char arg0[] = "nv_bench";
    static char* argv[] = {arg0, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}
