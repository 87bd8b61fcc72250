// Program entry; the start-up sequence lives in the app library.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    return 0;
}
