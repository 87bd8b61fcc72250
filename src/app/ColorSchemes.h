#pragma once
// The four colour schemes of the Colors menu, by their index there.

#include <QColor>
#include <QPalette>
#include <QString>

namespace tavrolin {

constexpr int ColorSchemeCount = 4;

struct TColorScheme {
    QString Name;
    QColor Background;  // window, panels and command line
    QColor Text;
    QColor BarFace;     // bottom bar and splitter
};

// The scheme at Index (0 "Windows", 1 "Classic", 2 "Button", 3 "Black") in the colours
// of Palette, which stands for the desktop's system colours. Out-of-range gives 1.
TColorScheme ColorScheme(int Index, const QPalette& Palette);

// Palette for a widget painted in the scheme's background and text colours.
QPalette SchemePalette(const TColorScheme& Scheme, QPalette Base);

}  // namespace tavrolin
