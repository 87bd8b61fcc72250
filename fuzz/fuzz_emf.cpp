// The metafile record player (EMF records) with text drawing on, as in the program.
#include "imaging/LinarBitmap.h"
#include "imaging/WMFLoader.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool Started = [] {
        static int Argc = 1;
        static char Name[] = "fuzz_emf";
        static char* Argv[] = {Name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Kept for the whole run: the harness never returns to a point where it could end.
        static QGuiApplication* Application = new QGuiApplication(Argc, Argv);
        return Application != nullptr;
    }();
    (void)Started;
    tavrolin::TLinearBitmap Image;
    try {
        tavrolin::WMFLoader().ReadMetafile(Data, Size, Image);
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
