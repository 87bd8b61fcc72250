#include "ui/LanguageSelector.h"
#include "ui/ProgramTexts.h"

#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "ui/MessageDialog.h"
#include "ui/Settings.h"
#include "ui/Translation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrolin {

namespace {

const QString English = QStringLiteral("0409_English");
bool LanguageLoadedThisRun = false;

}  // namespace

QString LanguageDisplayName(const QString& Language)
{
    bool Hex = false;
    const uint Id = Language.left(4).toUInt(&Hex, 16);
    if (!Hex || Language.size() < 4)
        return Language;
    // The primary language is the identifier's low ten bits.
    static const std::vector<std::pair<uint, QLocale::Language>> Known = {
        {0x09, QLocale::English}, {0x07, QLocale::German},   {0x0c, QLocale::French},  {0x0a, QLocale::Spanish},
        {0x10, QLocale::Italian}, {0x13, QLocale::Dutch},    {0x15, QLocale::Polish},  {0x19, QLocale::Russian},
        {0x1d, QLocale::Swedish}, {0x06, QLocale::Danish},   {0x14, QLocale::NorwegianBokmal},
        {0x0b, QLocale::Finnish}, {0x05, QLocale::Czech},    {0x0e, QLocale::Hungarian}, {0x16, QLocale::Portuguese},
        {0x11, QLocale::Japanese}, {0x04, QLocale::Chinese}, {0x12, QLocale::Korean},  {0x1f, QLocale::Turkish},
    };
    for (const auto& [Primary, Language] : Known)
        if ((Id & 0x3ff) == Primary) {
            const QLocale Locale(Language);
            return Locale.nativeLanguageName().isEmpty() ? QLocale::languageToString(Language)
                                                          : Locale.nativeLanguageName();
        }
    return QStringLiteral("<unknown>");
}

QStringList AvailableLanguages(const QString& Folder)
{
    QStringList Languages{English};
    for (const QString& Name : QDir(Folder).entryList({QStringLiteral("*.lrs*")}, QDir::Files)) {
        const QString Language = Name.section(u'.', 0, 0);
        if (!Languages.contains(Language))
            Languages << Language;
    }
    std::sort(Languages.begin(), Languages.end(), [](const QString& A, const QString& B) {
        return LanguageDisplayName(A).localeAwareCompare(LanguageDisplayName(B)) < 0;
    });
    return Languages;
}

TLanguageSelectorForm::TLanguageSelectorForm(QWidget* Owner) : TStyleForm(Owner, bcBuiltInCode)
{
    setWindowTitle(ProgramText("SSelectLanguage"));
    ListBox = new QListWidget;
    Languages = AvailableLanguages(QString::fromStdString(LanguageFolder()));
    const QString Stored = ProgramSetup() ? ProgramSetup()->ReadStringDef(QStringLiteral("Language"), QString()) : QString();
    QString Wanted = Stored;
    if (Wanted.isEmpty())  // first start: the user's own language when there is a file for it
        for (const QString& Language : Languages)
            if (LanguageDisplayName(Language) == QLocale().nativeLanguageName())
                Wanted = Language;
    for (const QString& Language : Languages) {
        ListBox->addItem(LanguageDisplayName(Language));
        if (Language == Wanted)
            ListBox->setCurrentRow(ListBox->count() - 1);
    }
    if (!ListBox->currentItem())
        ListBox->setCurrentRow(int(Languages.indexOf(English)));
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    Buttons->button(QDialogButtonBox::Ok)->setText(ProgramText("SMsgDlgOK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(ProgramText("SCancel"));
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!ListBox->currentItem()) {
            MessageDialog(ProgramText("SNoLanguage"), mtError, mbOKOnly);
            return;
        }
        accept();
    });
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ListBox, &QListWidget::itemDoubleClicked, Buttons, &QDialogButtonBox::accepted);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(ListBox);
    Layout->addWidget(Buttons);
    resize(320, 260);
}

void TLanguageSelectorForm::ApplyChoice()
{
    const int Row = ListBox->currentRow();
    if (Row < 0 || !ProgramSetup())
        return;
    const QString Chosen = Languages[Row];
    if (Chosen == ProgramSetup()->ReadStringDef(QStringLiteral("Language"), English) &&
        !ProgramSetup()->ReadStringDef(QStringLiteral("Language"), QString()).isEmpty())
        return;
    ProgramSetup()->WriteString(QStringLiteral("Language"), Chosen);
    LoadLanguage();
    LanguageLoadedThisRun = LanguageLoadedThisRun || Translations() != nullptr;
    if (LanguageLoadedThisRun || Chosen == English)
        MessageDialog(ProgramText("SRestart"),
                      mtInformation, mbOKOnly);
}

void ShowLanguageSelector(bool OnlyWhenChoice)
{
    if (!ProgramSetup())
        throw Exception("Setup not assigned");
    TLanguageSelectorForm Form(nullptr);
    if (OnlyWhenChoice && Form.Languages.size() < 2)
        return;
    if (Form.exec() == QDialog::Accepted)
        Form.ApplyChoice();
}

}  // namespace tavrolin
