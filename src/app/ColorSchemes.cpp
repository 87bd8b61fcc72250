#include "app/ColorSchemes.h"

namespace tavrolin {

TColorScheme ColorScheme(int Index, const QPalette& Palette)
{
    const QColor Window = Palette.color(QPalette::Base);
    const QColor WindowText = Palette.color(QPalette::Text);
    const QColor ButtonFace = Palette.color(QPalette::Button);
    switch (Index) {
    case 0: return {QStringLiteral("Windows"), Window, WindowText, ButtonFace};
    case 2: return {QStringLiteral("Button"), ButtonFace, Palette.color(QPalette::WindowText), ButtonFace};
    case 3: return {QStringLiteral("Black"), QColor(0, 0, 0), QColor(128, 128, 128), QColor(64, 64, 64)};
    default: return {QStringLiteral("Classic"), QColor(0, 0, 128), QColor(0, 255, 255), ButtonFace};
    }
}

QPalette SchemePalette(const TColorScheme& Scheme, QPalette Base)
{
    for (const auto Role : {QPalette::Window, QPalette::Base}) {
        Base.setColor(Role, Scheme.Background);
    }
    for (const auto Role : {QPalette::WindowText, QPalette::Text}) {
        Base.setColor(Role, Scheme.Text);
    }
    return Base;
}

}  // namespace tavrolin
