#include "ui/FormatAssociation.h"

#include <gtest/gtest.h>

namespace tavrolin {
namespace {

TEST(FormatAssociation, FormatListGivesOneChoicePerExtension)
{
    const std::vector<TFormatChoice> Choices = ParseFormatList(
        "RAR archive (*.rar)|*.rar|ZIP archive (*.zip)|*.zip|JPEG image (*.jpg,*.jpeg,*.jpe,*.wdp)|*.jpg;*.jpeg|"
        "HIPS image (*.hips;*.hip)|*.hips;*.hip",
        {0, 0, 1});
    const std::vector<std::tuple<std::string, std::string, int>> Expected{
        {"RAR archive ", ".rar", 0}, {"ZIP archive ", ".zip", 0},  {"JPEG image ", ".jpg", 1},
        {"JPEG image ", ".jpeg", 1}, {"JPEG image ", ".jpe", 1},  {"JPEG image ", ".wdp", 1},
        {"HIPS image ", ".hips", 1}, {"HIPS image ", ".hip", 1},
    };
    ASSERT_EQ(Choices.size(), Expected.size());
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Choices[I].Description, std::get<0>(Expected[I]));
        EXPECT_EQ(Choices[I].Extension, std::get<1>(Expected[I]));
        EXPECT_EQ(Choices[I].IconIndex, std::get<2>(Expected[I]));
    }
}

TEST(FormatAssociation, CaptionsComeBackAsTheirChoice)
{
    const TFormatChoice Choice{"JPEG image ", ".jpg", 1};
    EXPECT_EQ(FormatChoiceCaption(Choice).toStdString(), "JPEG image (*.jpg)");
    const TFormatChoice Back = FormatChoiceFromCaption(FormatChoiceCaption(Choice), 1);
    EXPECT_EQ(Back.Description, "JPEG image");
    EXPECT_EQ(Back.Extension, ".jpg");
}

TEST(FormatAssociation, AnEmptyListShowsNothing)
{
    EXPECT_TRUE(ParseFormatList("", {1}).empty());
    EXPECT_FALSE(ShowFormatAssociations("", {0}, false, false, false));
}

}  // namespace
}  // namespace tavrolin
