#pragma once
// Dialog units of a font: a horizontal unit is a quarter of the average width of the
// letters "A".."Z" and "a".."z", a vertical unit an eighth of their height.

#include <QFont>
#include <QFontMetrics>

namespace tavrolin {

class TDialogUnits {
public:
    explicit TDialogUnits(const QFont& Font)
    {
        const QFontMetrics Metrics(Font);
        AverageWidth = Metrics.horizontalAdvance(
                           QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
        Height = Metrics.height();
    }
    // Rounded as MulDiv rounds.
    int X(int Units) const { return (Units * AverageWidth + 2) / 4; }
    int Y(int Units) const { return (Units * Height + 4) / 8; }

private:
    int AverageWidth;
    int Height;
};

}  // namespace tavrolin
