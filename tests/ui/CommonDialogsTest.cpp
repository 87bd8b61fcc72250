#include "ui/CommonDialogs.h"
#include "ui/PanelFrame.h"
#include "ui/StyleForm.h"

#include "support/TempDir.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tavrolin;

TEST(ShowColorOnPanel, TextAndItsColour)
{
    struct TCase {
        std::uint32_t Color;
        QString Text;
        bool Black;
    };
    const TCase Cases[] = {
        {0x0000FFFF, "FFFF00", true},   // yellow: 2·255 + 3·255 = 1275
        {0x00FF0000, "0000FF", false},  // blue: 255
        {0x000000FF, "FF0000", false},  // red: 510
        {0x00C8C8C8, "C8C8C8", true},   // 6·200 = 1200
        {0x00646464, "646464", true},   // 6·100 = 600, just above 599
        {0x00636464, "646463", false},  // 599
        {ColorNone, "None", false},
    };
    for (const TCase& Case : Cases) {
        QLabel Panel;
        ShowColorOnPanel(&Panel, Case.Color);
        EXPECT_EQ(Panel.text(), Case.Text);
        EXPECT_EQ(ColorTextIsBlack(Case.Color), Case.Black) << Case.Text.toStdString();
        if (Case.Color != ColorNone) {
            EXPECT_EQ(Panel.palette().color(QPalette::WindowText), Case.Black ? QColor(Qt::black) : QColor(Qt::white));
        }
    }
}

TEST(SelectOpenFile, PresetName)
{
    test::TTempDir Dir;
    const QString Existing = QString::fromStdString(Dir.Path().string());
    struct TCase {
        QString Given;
        QString Preset;
    };
    const TCase Cases[] = {
        {Existing + "/", ""},
        {Existing + "/photo.jpg", "photo.jpg"},
        {Existing + "/say \"hi\".txt", ""},
        {Existing + "/a|b.txt", ""},
        {Existing + "/missing/photo.jpg", ""},
        {"photo.jpg", "photo.jpg"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(PresetFileName(Case.Given), Case.Preset) << Case.Given.toStdString();
}

TEST(SelectOpenFile, FilterText)
{
    EXPECT_EQ(DialogFilter(QStringLiteral("Images|*.jpg;*.png|All files|*")),
              QStringLiteral("Images (*.jpg *.png);;All files (*)"));
    EXPECT_EQ(DialogFilter(QString()), QString());
}

TEST(PlainCaption, RemovesAcceleratorsAndEllipsis)
{
    const std::pair<QString, QString> Cases[] = {
        {"Copy...", "Copy"}, {"&Recycle", "Recycle"}, {"Mask &invert selection", "Mask invert selection"},
        {"Fish && Chips...", "Fish & Chips"}, {"Move/rename...", "Move/rename"}, {"...", ""}, {"Name", "Name"}};
    for (const auto& [Given, Plain] : Cases)
        EXPECT_EQ(PlainCaption(Given), Plain) << Given.toStdString();
}

TEST(TPanelFrame, ThemeBackgroundOnlyOnAProgramWindow)
{
    QWidget Plain;
    TPanelFrame OnPlain(&Plain);
    OnPlain.SetRenderThemeBackground(true);
    EXPECT_FALSE(OnPlain.RenderThemeBackground());
    TStyleForm Form;
    TPanelFrame OnForm(&Form);
    OnForm.SetRenderThemeBackground(true);
    EXPECT_TRUE(OnForm.RenderThemeBackground());
}

TEST(TDoubleBufferedPanel, BufferFitsInsideTheFrame)
{
    TDoubleBufferedPanel Panel;
    Panel.BevelOuter = TBevelCut::bvRaised;
    Panel.BevelInner = TBevelCut::bvLowered;
    Panel.BevelWidth = 2;
    Panel.BorderWidth = 3;
    Panel.resize(100, 60);
    Panel.show();
    EXPECT_EQ(Panel.Buffer.size(), QSize(100 - 14, 60 - 14));
    int Paints = 0;
    Panel.OnPaint = [&Paints](QPainter&) { ++Paints; };
    Panel.grab();
    EXPECT_GE(Paints, 1);
}

TEST(LinkLabelUrl, OnlyWebAndMailAddressesOpen)
{
    const struct {
        const char* Text;
        const char* Expected;  // empty: refused
    } Cases[] = {
        {"https://example.org/help", "https://example.org/help"},
        {"http://example.org", "http://example.org"},
        {"www.example.org", "http://www.example.org"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.org/file", ""},
        {"smb://server/share", ""},
        {"http://", ""},
        {"", ""},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(tavrolin::LinkLabelUrl(QString::fromUtf8(Case.Text)).toString(), QString::fromUtf8(Case.Expected))
            << Case.Text;
}
