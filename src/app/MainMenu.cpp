#include "app/MainMenu.h"

#include "app/MainActions.h"
#include "ui/ProgramTexts.h"
#include "ui/StyleForm.h"
#include "ui/Translation.h"

#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tavrolin {

namespace {

const TMenuItemSpec Separator{"-", nullptr, nullptr, {}};

TMenuItemSpec Item(const char* Action, const char* Hint = nullptr)
{
    return {Action, nullptr, Hint, {}};
}

TMenuItemSpec SubMenu(const char* Caption, std::vector<TMenuItemSpec> Items, const char* Hint = nullptr)
{
    return {nullptr, Caption, Hint, std::move(Items)};
}

const std::vector<TMenuItemSpec>& BuildSpec()
{
    static const std::vector<TMenuItemSpec> Menus = {
        SubMenu("File", {Item("RenameAction"), Item("ViewFileAction"), Item("EditAction"), Item("CopyAction"),
                         Item("MoveAction"), Item("MakeDirAction"), Item("RecycleAction"), Item("DeleteAction"),
                         Item("AddToZIPAction"), Separator, Item("ChangeDriveAction"), Separator,
                         Item("ExitCleanRegistryItem"), Item("ExitAction")}),
        SubMenu("Edit", {Item("CopyToClipboardItem"), Item("CutToClipboardItem"), Item("PasteFromClipboardItem"),
                         Separator, Item("MaskSelectItem"), Item("MaskDeselectItem"), Item("MaskInvertItem"),
                         Item("QuickFileSearchItem")}),
        SubMenu("Tools", {Item("AutoRenameAction"), Item("AutoMoveAction"), Item("SynchronizeDirectoriesAction"),
                          Item("CompareDirectoriesAction", "SCompareDirectoriesHint"),
                          Item("CompareFilesAction"), Item("CompareSearchAction"), Item("FindFileAction"),
                          Item("ExploreDirectoryAction"), Separator, Item("MapNetworkDriveAction"),
                          Item("DisconnectNetworkDriveAction")}),
        SubMenu("View", {Item("UpdateAction"), Item("DirectorySizeAction"), Separator, Item("ViewSameDirAction"),
                         Item("SyncModeAction"), Item("ViewFileSplitAction"), Item("SwapDirectoriesAction"),
                         Item("ShowOutputAction"), Separator,
                         SubMenu("Order by", {Item("SortByNameAction"), Item("SortBySizeAction"),
                                              Item("SortByTypeAction"), Item("SortByModifiedAction"),
                                              Item("SortReverseAction"), Separator, Item("SortFilterAction")}),
                         Item("ReportViewAction"), Item("ListViewAction"), Item("ThumbnailsViewAction"), Separator}),
        SubMenu("Options", {Item("ShowAttrItem"), Item("ShowHiddenFilesItem"), Item("ShowGenericFileIconsItem"),
                            Item("UseCheckboxesAction"), Item("OnlyShowFilterMatchItem"), Item("SpecifyEditorItem"),
                            Item("SpecifyCompareToolItem"), Item("SetThumbnailSizeItem"),
                            Item("UseShellThumbnailLoaderItem"), Item("DefaultCropRatioItem"),
                            Item("FileFormatAssociationsItem"), Item("ProgramLanguageItem"),
                            SubMenu("Colors", {Item("ColorWindowsItem"), Item("ColorClassicItem"),
                                               Item("ColorButtonItem"), Item("ColorBlackItem"), Separator,
                                               Item("UseMonitorColorProfileItem")},
                                    "SColorsHint"),
                            Item("ExplorerCopyLargeFilesItem")}),
        SubMenu("Shortcuts", {Separator, Item("AddShortcutItem"), Item("BrowseShortcutsItem")}),
        SubMenu("Help", {Item("HelpContentsItem"), Item("KeyboardShortcutsAction"), Item("FeatureDescriptionItem"),
                         Item("ExpressionEvaluatorAction"), Item("CheckForUpdatesItem"), Item("SupportItem"),
                         Item("AboutItem")}),
    };
    return Menus;
}

void AddItems(QMenu& Menu, const std::vector<TMenuItemSpec>& Items, const TMainActions& Actions)
{
    for (const TMenuItemSpec& Spec : Items) {
        if (!Spec.Action) {
            QMenu* Sub = Menu.addMenu(QString::fromUtf8(Spec.Caption));
            // Named, so that language files can translate its title ("FileMenu", "OrderbyMenu").
            Sub->setObjectName(QString::fromUtf8(Spec.Caption).remove(u' ') + QStringLiteral("Menu"));
            if (Spec.Hint)
                Sub->menuAction()->setStatusTip(ProgramText(Spec.Hint));
            AddItems(*Sub, Spec.Items, Actions);
        } else if (std::string_view(Spec.Action) == "-") {
            Menu.addSeparator();
        } else {
            Menu.addAction(&Actions.Get(Spec.Action));
        }
    }
}

QString HintText(QString Hint)
{
    const qsizetype Bar = Hint.indexOf(u'|');
    if (Bar >= 0)
        Hint = Hint.mid(Bar + 1);
    while (!Hint.isEmpty() && Hint.back().isSpace())
        Hint.chop(1);
    if (!Hint.isEmpty() && !Hint.endsWith(u'.'))
        Hint += u'.';
    return Hint;
}

// A menu's title in the loaded language (its window key), else as the menu shows it.
QString MenuTitle(const char* Caption)
{
    QString Title;
    const QString Key =
        QStringLiteral("TMainForm: ") + QString::fromUtf8(Caption).remove(u' ') + QStringLiteral("Menu.title");
    if (Translations() && Translations()->Find(Key, Title))
        return Title;
    return QString::fromUtf8(Caption);
}

void CollectFeatures(const std::vector<TMenuItemSpec>& Items, const QString& Path, const TMainActions& Actions,
                     std::vector<TFeatureEntry>& Entries)
{
    for (const TMenuItemSpec& Spec : Items) {
        if (!Spec.Action) {
            CollectFeatures(Spec.Items, Path + PlainCaption(MenuTitle(Spec.Caption)) + QStringLiteral(" | "),
                            Actions, Entries);
            continue;
        }
        if (std::string_view(Spec.Action) == "-")
            continue;
        const QAction& Action = Actions.Get(Spec.Action);
        if (!Action.isVisible())
            continue;
        const QString Hint = HintText(Spec.Hint ? ProgramText(Spec.Hint) : Action.statusTip());
        if (!Hint.isEmpty())
            Entries.push_back({Path + PlainCaption(Action.text()), Hint});
    }
}

}  // namespace

const std::vector<TMenuItemSpec>& MainMenuSpec()
{
    return BuildSpec();
}

QStringList WithAccessKeys(const QStringList& Captions)
{
    QStringList Result;
    QString Used;
    for (const QString& Caption : Captions) {
        if (Caption.contains(u'&')) {
            Result << Caption;
            continue;
        }
        qsizetype Chosen = -1;
        for (qsizetype Index = 0; Index < Caption.size() && Chosen < 0; ++Index)
            if (Caption[Index].isLetterOrNumber() && !Used.contains(Caption[Index].toLower()))
                Chosen = Index;
        if (Chosen < 0) {
            Result << Caption;
            continue;
        }
        Used += Caption[Chosen].toLower();
        Result << Caption.left(Chosen) + u'&' + Caption.mid(Chosen);
    }
    return Result;
}

void BuildMainMenu(QMenuBar& Bar, const TMainActions& Actions)
{
    QStringList Captions;
    for (const TMenuItemSpec& Spec : MainMenuSpec())
        Captions << QString::fromUtf8(Spec.Caption);
    // Alt with a letter opens a menu: each title gets a letter of its own.
    Captions = WithAccessKeys(Captions);
    for (std::size_t Index = 0; Index < MainMenuSpec().size(); ++Index) {
        QMenu* Menu = Bar.addMenu(Captions[qsizetype(Index)]);
        Menu->setObjectName(QString::fromUtf8(MainMenuSpec()[Index].Caption).remove(u' ') + QStringLiteral("Menu"));
        AddItems(*Menu, MainMenuSpec()[Index].Items, Actions);
    }
}

std::vector<TFeatureEntry> FeatureDescription(const TMainActions& Actions)
{
    std::vector<TFeatureEntry> Entries;
    CollectFeatures(MainMenuSpec(), QString(), Actions, Entries);
    return Entries;
}

QString FeatureDescriptionHtml(const std::vector<TFeatureEntry>& Entries)
{
    QString Html;
    for (const TFeatureEntry& Entry : Entries)
        Html += QStringLiteral("<p><b>%1</b><br>%2</p>").arg(Entry.Heading.toHtmlEscaped(), Entry.Text.toHtmlEscaped());
    return Html;
}

void ShowFeatureDescription(const TMainActions& Actions)
{
    TStyleForm Form(nullptr, TStyleForm::bcBuiltInCode);
    Form.setWindowTitle(ProgramText("SFeatureDescription"));
    auto* Text = new QTextEdit(&Form);
    Text->setReadOnly(true);
    Text->setLineWrapMode(QTextEdit::WidgetWidth);
    Text->setFont(QFont(QStringLiteral("Arial"), 10));
    Text->setHtml(FeatureDescriptionHtml(FeatureDescription(Actions)));
    auto* Layout = new QVBoxLayout(&Form);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Text);
    Form.resize(500 * Form.logicalDpiX() / 96, 400 * Form.logicalDpiY() / 96);
    CenterOnScreen(&Form);
    // Escape closes the window: the close button role without a visible button.
    auto* Close = new QPushButton(&Form);
    Close->hide();
    QObject::connect(Close, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(mrCancel); });
    Form.SetCancelButton(Close);
    Form.ShowModal();
}

}  // namespace tavrolin
