#pragma once
// The "Associate file formats with" window: one check box per extension of a format list,
// checked where the program already opens the format; OK makes the program the opener of
// the checked formats and takes the unchecked ones back.

#include <QString>

#include <string>
#include <vector>

namespace tavrolin {

// One check box of the window.
struct TFormatChoice {
    std::string Description;  // keeps the blank that came before "(": "JPEG image "
    std::string Extension;    // with its dot: ".jpg"
    int IconIndex = 0;
};

// The check boxes of a format list: pairs of description and patterns separated by "|",
// each description ending in its parenthesised patterns (" (*.jpg,*.jpeg)"). Descriptions
// past the end of IconIndexes take its last value (0 when it is empty).
std::vector<TFormatChoice> ParseFormatList(const std::string& FormatList, const std::vector<int>& IconIndexes);

// A check box caption and its way back: "JPEG image (*.jpg)".
QString FormatChoiceCaption(const TFormatChoice& Choice);
TFormatChoice FormatChoiceFromCaption(const QString& Caption, int IconIndex);

// Builds the window and shows it modally; with no formats nothing is shown. FirstRun
// names the cancel button "Skip". Gives true when OK was pressed.
bool ShowFormatAssociations(const std::string& FormatList, const std::vector<int>& IconIndexes,
                            bool AllowEditAction, bool FirstRun, bool SelectAll);

}  // namespace tavrolin
