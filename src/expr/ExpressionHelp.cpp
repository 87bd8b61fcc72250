#include "expr/ExpressionHelp.h"

#include "expr/ExpressionEval.h"
#include "expr/ExpressionFormat.h"
#include "expr/ExpressionPlot.h"
#include "platform/FloatingPoint.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/Translation.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace tavrolin {

namespace {

// The input text of the last use of the window, for the whole run.
QString& RememberedExpression()
{
    static QString Text;
    return Text;
}

// The help text, a line each: operator (or none) and the symbol of its explanation.
const std::pair<const char*, const char*> HelpLines[] = {
    {"", "SExprHelpOperators"}, {"&", "SExprHelpAnd"},      {"|", "SExprHelpOr"},
    {"=", "SExprHelpEqual"},    {"#", "SExprHelpNotEqual"}, {">", "SExprHelpGreater"},
    {"<", "SExprHelpLess"},     {"+", "SExprHelpAdd"},      {"-", "SExprHelpSubtract"},
    {"*", "SExprHelpMultiply"}, {"/", "SExprHelpDivide"},   {"%", "SExprHelpModulus"},
    {"^", "SExprHelpPower"},    {"", nullptr},              {"", "SExprHelpDefining"},
    {"", "SExprHelpValue"},     {"", "SExprHelpFunction"}};

// The help text as a two-column table: operator and explanation.
QString HelpHtml()
{
    QString Html = QStringLiteral("<table cellspacing=0 cellpadding=1>");
    for (const auto& [Operator, Symbol] : HelpLines) {
        const QString Text = Symbol ? ProgramText(Symbol) : QString();
        if (!*Operator)
            Html += QStringLiteral("<tr><td colspan=2>%1</td></tr>").arg(Text.toHtmlEscaped());
        else
            Html += QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;%2</td></tr>")
                        .arg(QString::fromLatin1(Operator).toHtmlEscaped(), Text.toHtmlEscaped());
    }
    return Html + QStringLiteral("</table>");
}

QString FromUtf8(const std::string& Text) { return QString::fromStdString(Text); }

void ShowError(const std::exception& Error) { MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly); }

}  // namespace

TSymbolListModel::TSymbolListModel(TSymbolTable& SymbolTable, QObject* Parent)
    : QAbstractTableModel(Parent), Table(SymbolTable)
{
}

int TSymbolListModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : int(Table.Count()); }

int TSymbolListModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : 2; }

QString TSymbolListModel::Caption(const std::string& Name, const TSymbol& Symbol)
{
    const QString Text = FromUtf8(Name);
    switch (Symbol.Kind) {
    case skValue:
    case skExpression: return Text;
    case skSymbolicFunction:
        return Text + "(" + FromUtf8(static_cast<const TSymbolicFunction&>(Symbol).GetParameterNames()) + ")";
    case skFunction:
        if (auto* User = dynamic_cast<const TExpressionFunction*>(&Symbol))
            return Text + "(" + FromUtf8(User->ParameterName) + ")";
        return Text + "(x)";
    }
    return Text;
}

QString TSymbolListModel::Description(const TSymbol& Symbol)
{
    switch (Symbol.Kind) {
    case skValue: return FromUtf8(FormatExpressionValue(static_cast<const TSymbolValue&>(Symbol).Value, true));
    case skExpression: return FromUtf8(static_cast<const TSymbolExpression&>(Symbol).Body);
    case skSymbolicFunction: return FromUtf8(static_cast<const TSymbolicFunction&>(Symbol).GetDescription());
    case skFunction:
        if (auto* User = dynamic_cast<const TExpressionFunction*>(&Symbol))
            return FromUtf8(User->Body);
        if (auto* Described = dynamic_cast<const TSymbolFunctionWithDescription*>(&Symbol))
            if (!Described->Description.empty())
                return FromUtf8(Described->Description);
        return ProgramText("SExprStandardFunction");
    }
    return {};
}

QVariant TSymbolListModel::data(const QModelIndex& Index, int Role) const
{
    if (Role != Qt::DisplayRole || !Index.isValid() || std::size_t(Index.row()) >= Table.Count())
        return {};
    const std::size_t Row = std::size_t(Index.row());
    return Index.column() == 0 ? Caption(Table.Name(Row), *Table.Symbol(Row)) : Description(*Table.Symbol(Row));
}

QVariant TSymbolListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    return Section == 0 ? ProgramText("SExprSymbolColumn") : ProgramText("SExprDescriptionColumn");
}

void TSymbolListModel::Refresh()
{
    beginResetModel();
    endResetModel();
}

TExpressionEvalForm::TExpressionEvalForm(TSymbolTable& SymbolTable) : TStyleForm(DefaultOwnerWindow()), Table(SymbolTable)
{
    setObjectName(QStringLiteral("ExpressionEvalForm"));
    setWindowTitle(QStringLiteral("Expression evaluator"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    ExpressionMemo = new QPlainTextEdit(this);
    ExpressionMemo->setObjectName(QStringLiteral("ExpressionMemo"));
    QFont Mono(QStringLiteral("Courier New"));
    Mono.setStyleHint(QFont::TypeWriter);
    Mono.setFixedPitch(true);
    Mono.setPixelSize(15);
    ExpressionMemo->setFont(Mono);
    ExpressionMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    RunButton = new QPushButton(QStringLiteral("Evaluate (F5)"), this);
    RunButton->setObjectName(QStringLiteral("RunButton"));
    RunButton->setAutoDefault(false);
    ResultLabel = new QLineEdit(this);
    ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
    ResultLabel->setReadOnly(true);
    ResultLabel->setFrame(false);
    ResultLabel->setFocusPolicy(Qt::ClickFocus);
    QPalette ResultPalette = ResultLabel->palette();
    ResultPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    ResultLabel->setPalette(ResultPalette);

    auto* TopPart = new QWidget(this);
    auto* TopLayout = new QGridLayout(TopPart);
    TopLayout->setContentsMargins(0, 0, 0, 0);
    TopLayout->addWidget(ExpressionMemo, 0, 0, 1, 2);
    TopLayout->addWidget(RunButton, 1, 0);
    TopLayout->addWidget(ResultLabel, 1, 1);
    TopLayout->setColumnStretch(1, 1);

    Model = new TSymbolListModel(Table, this);
    ListView = new QTreeView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setModel(Model);
    ListView->setRootIsDecorated(false);
    ListView->setUniformRowHeights(true);
    ListView->setAllColumnsShowFocus(true);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->header()->resizeSection(0, 150);
    ListView->header()->setStretchLastSection(true);
    ListView->installEventFilter(this);
    HelpLabel = new QLabel(HelpHtml(), this);
    HelpLabel->setWordWrap(true);
    HelpLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);
    CloseButton->setToolTip(QStringLiteral("Close Expression evaluator"));
    SetCancelButton(CloseButton);

    auto* BottomPart = new QWidget(this);
    auto* BottomLayout = new QGridLayout(BottomPart);
    BottomLayout->setContentsMargins(0, 0, 0, 0);
    BottomLayout->addWidget(ListView, 0, 0, 2, 1);
    BottomLayout->addWidget(HelpLabel, 0, 1);
    BottomLayout->addWidget(CloseButton, 1, 1, Qt::AlignBottom | Qt::AlignRight);
    BottomLayout->setColumnStretch(0, 1);

    auto* Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->addWidget(TopPart);
    Splitter->addWidget(BottomPart);
    Splitter->setChildrenCollapsible(false);
    Splitter->setStretchFactor(1, 1);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Splitter);

    ActionRun = new QAction(QStringLiteral("Evaluate"), this);
    ActionRun->setObjectName(QStringLiteral("ActionRun"));
    ActionRun->setShortcut(Qt::Key_F5);
    ActionClose = new QAction(QStringLiteral("Close"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setToolTip(QStringLiteral("Close Expression evaluator"));
    ActionResetSymbols = new QAction(QStringLiteral("Reset symbol table"), this);
    ActionResetSymbols->setObjectName(QStringLiteral("ActionResetSymbols"));
    DeleteSymbolItem = new QAction(QStringLiteral("Delete symbol"), this);
    DeleteSymbolItem->setObjectName(QStringLiteral("DeleteSymbolItem"));
    addAction(ActionRun);
    connect(ActionRun, &QAction::triggered, this, &TExpressionEvalForm::ActionRunExecute);
    connect(RunButton, &QPushButton::clicked, this, &TExpressionEvalForm::ActionRunExecute);
    connect(ActionClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(CloseButton, &QPushButton::clicked, ActionClose, &QAction::trigger);
    connect(ActionResetSymbols, &QAction::triggered, this, &TExpressionEvalForm::ActionResetSymbolsExecute);
    connect(DeleteSymbolItem, &QAction::triggered, this, &TExpressionEvalForm::DeleteSelectedSymbol);
    connect(ListView, &QTreeView::doubleClicked, this, [this](const QModelIndex& Index) { ListViewActivate(Index.row()); });

    ListMenu = new QMenu(this);
    ListMenu->addAction(DeleteSymbolItem);
    ListMenu->addSeparator();
    ListMenu->addAction(ActionResetSymbols);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& Point) {
        DeleteSymbolItem->setEnabled(SelectedRow() >= 0);
        ListMenu->popup(ListView->viewport()->mapToGlobal(Point));
    });

    TranslateForm(this);
    const qreal Scale = screen() ? screen()->logicalDotsPerInch() / 96.0 : 1.0;
    resize(int(600 * Scale), int(480 * Scale));
    Splitter->setSizes({int(180 * Scale), int(280 * Scale)});
}

QString TExpressionEvalForm::ResultText(long double Value)
{
    QString Text = QString::fromStdString(FormatExpressionValue(Value, true));
    if (Value >= -2147483648.0L && Value <= 2147483647.0L) {
        const long double Rounded = std::nearbyint(Value);
        if (std::fabs(Value - Rounded) < 1e-7L && std::fabs(Value) > 0.5L) {
            const qint64 Whole = qint64(Rounded);
            Text += QStringLiteral("     Hex: ") + QString::number(quint64(Whole), 16).toUpper();
            if (Whole >= 0 && Whole < 256)
                Text += QStringLiteral("     Bin: ") + QStringLiteral("%1").arg(Whole, 8, 2, QLatin1Char('0'));
        }
    }
    return Text;
}

void TExpressionEvalForm::ActionRunExecute()
{
    const std::string Text = ExpressionMemo->toPlainText().toStdString();
    try {
        LastResult = EvaluateExpression(Text, &Table, true);
        ResultLabel->setText(ResultText(LastResult));
    } catch (const EExpressionError& Error) {
        if (Error.Position > 0) {
            // Positions count bytes of the UTF-8 text; the caret counts characters.
            const QString Before = QString::fromStdString(Text.substr(0, std::size_t(Error.Position - 1)));
            QTextCursor Cursor = ExpressionMemo->textCursor();
            Cursor.setPosition(std::min(int(Before.size()), ExpressionMemo->document()->characterCount() - 1));
            ExpressionMemo->setTextCursor(Cursor);
        }
        ResultLabel->setText(QString::fromUtf8(Error.what()));
        ExpressionMemo->setFocus();
    } catch (const std::exception& Error) {
        Model->Refresh();
        ShowError(Error);
        return;
    }
    Model->Refresh();
}

void TExpressionEvalForm::ActionResetSymbolsExecute()
{
    ResetSymbolTable(Table);
    Model->Refresh();
}

int TExpressionEvalForm::SelectedRow() const
{
    const QModelIndexList Rows = ListView->selectionModel()->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.front().row();
}

void TExpressionEvalForm::DeleteSelectedSymbol()
{
    const int Row = SelectedRow();
    if (Row < 0 || std::size_t(Row) >= Table.Count())
        return;
    Table.Remove(std::string(Table.Name(std::size_t(Row))));
    Model->Refresh();
}

void TExpressionEvalForm::InsertText(const QString& Text)
{
    ExpressionMemo->textCursor().insertText(Text);
    ExpressionMemo->setFocus();
}

void TExpressionEvalForm::ListViewActivate(int Row)
{
    if (Row < 0 || std::size_t(Row) >= Table.Count())
        return;
    const std::string Name = Table.Name(std::size_t(Row));
    const TSymbolPtr Symbol = Table.Symbol(std::size_t(Row));
    if (auto* Parameter = dynamic_cast<TParameterValue*>(Symbol.get())) {
        QString Text = QString::fromStdString(FormatExpressionValue(Parameter->Value, false));
        if (!InputQueryDialog(ProgramText("SExprChangeValue"), QString::fromStdString(Name) + " =", Text))
            return;
        try {
            Parameter->Value = EvaluateExpression(Text.toStdString(), &Table, true);
        } catch (const std::exception& Error) {
            ShowError(Error);
        }
        Model->Refresh();
        return;
    }
    const QString Inserted = QString::fromStdString(Name);
    if (Symbol->Kind == skValue || Symbol->Kind == skExpression)
        InsertText(Inserted);
    else
        InsertText(Inserted + "(");
}

void TExpressionEvalForm::JumpToLetter(char Letter)
{
    const std::size_t Row = Table.LowerBound(std::string_view(&Letter, 1));
    if (Row >= Table.Count())
        return;
    const QModelIndex Index = Model->index(int(Row), 0);
    ListView->setCurrentIndex(Index);
    ListView->selectionModel()->select(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView->scrollTo(Index);
}

bool TExpressionEvalForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != ListView || Event->type() != QEvent::KeyPress)
        return TStyleForm::eventFilter(Watched, Event);
    auto* Key = static_cast<QKeyEvent*>(Event);
    const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~Qt::KeypadModifier;
    if (Key->key() == Qt::Key_Delete && Modifiers == Qt::NoModifier) {
        DeleteSelectedSymbol();
        return true;
    }
    if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && Modifiers == Qt::NoModifier) {
        ListViewActivate(SelectedRow());
        return true;
    }
    if (Key->key() >= Qt::Key_A && Key->key() <= Qt::Key_Z && (Modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        const char Letter = char((Modifiers & Qt::ShiftModifier ? 'A' : 'a') + (Key->key() - Qt::Key_A));
        JumpToLetter(Letter);
        return true;
    }
    return false;
}

long double ShowExpressionEvaluator(TSymbolTable* Table, const QString* Caption)
{
    RegisterExpressionPlot();
    const TFloatingPointGuard ExtendedPrecision;
    TExpressionEvalForm Form(Table ? *Table : GlobalSymbolTable());
    if (Caption)
        Form.setWindowTitle(*Caption);
    Form.ResultLabel->clear();
    Form.ExpressionMemo->setPlainText(RememberedExpression());
    Form.ExpressionMemo->selectAll();
    Form.ExpressionMemo->setFocus();
    Form.ShowModal();
    RememberedExpression() = Form.ExpressionMemo->toPlainText();
    return Form.LastResult;
}

}  // namespace tavrolin
