#pragma once
// The desktop's own dialogs as the program calls them: open a file, pick a folder or a
// colour, and labels that open a link.

#include <QString>
#include <QUrl>

#include <cstdint>

class QLabel;
class QWidget;

namespace tavrolin {

enum TOpenOption : unsigned { ofAllowMultiSelect = 1, ofFileMustExist = 2 };

// Filter in the form "Description|pattern;pattern|Description|pattern". A name ending
// in "/" is the initial folder. On OK FileName becomes the chosen file, or every chosen
// file on its own line when several may be selected.
bool SelectOpenFile(QString& FileName, const QString& Filter, unsigned Options = ofFileMustExist);

// The filter text in the desktop dialog's form ("Description (pattern);;...").
QString DialogFilter(const QString& Filter);
// The name SelectOpenFile presets: empty for a folder, or when the folder part does not
// exist, or when the name holds one of | < > ".
QString PresetFileName(const QString& FileName);

// Colours are 0x00BBGGRR; ColorNone stands for "no colour".
constexpr std::uint32_t ColorNone = 0x1FFFFFFF;
bool SelectColor(std::uint32_t& Color);
// Fills a panel with the colour and its six hexadecimal digits (red, green, blue).
void ShowColorOnPanel(QWidget* Panel, std::uint32_t Color);
// The text ShowColorOnPanel shows, and whether it is drawn in black.
QString ColorPanelText(std::uint32_t Color);
bool ColorTextIsBlack(std::uint32_t Color);

// Turns a label into a link to its tool tip text, opened by the desktop.
void MakeLinkLabel(QLabel* Label);
// The address a link label opens for its text: only http, https and mailto addresses
// (a bare host name is taken as http); an invalid QUrl for anything else.
QUrl LinkLabelUrl(const QString& Target);

enum class TBrowseKind { bkDesktop, bkMyComputer, bkComputers };
// Folder picker starting at the nearest existing parent of Folder; on OK Folder becomes
// the chosen folder without trailing delimiter.
bool BrowseForFolder(QString& Folder, const QString& DialogText, TBrowseKind Kind = TBrowseKind::bkMyComputer);

}  // namespace tavrolin
