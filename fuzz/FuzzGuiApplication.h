#pragma once
// The Qt application that harnesses drawing with QPainter need (fonts, text layout), made
// once on the offscreen platform and kept for the whole run: a harness never returns to a
// point where the application could end.

#include <QGuiApplication>

inline void EnsureFuzzGuiApplication(const char* HarnessName)
{
    static const bool Started = [HarnessName] {
        static int Argc = 1;
        static char* Argv[] = {const_cast<char*>(HarnessName), nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication* Application = new QGuiApplication(Argc, Argv);
        return Application != nullptr;
    }();
    (void)Started;
}
