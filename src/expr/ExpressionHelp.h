#pragma once
// The expression evaluator window: a multi-line input, a result line with hexadecimal
// and binary forms of whole results, and a list of every symbol of the table, from
// which names are inserted into the input, values changed and symbols deleted.

#include "expr/SymbolTable.h"
#include "ui/StyleForm.h"

#include <QAbstractTableModel>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeView;

namespace tavrolin {

// One row per table entry, in table order: caption and description.
class TSymbolListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSymbolListModel(TSymbolTable& SymbolTable, QObject* Parent = nullptr);
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    // Item count = number of table entries, then repaint.
    void Refresh();

    static QString Caption(const std::string& Name, const TSymbol& Symbol);
    static QString Description(const TSymbol& Symbol);

private:
    TSymbolTable& Table;
};

class TExpressionEvalForm : public TStyleForm {
    Q_OBJECT
public:
    explicit TExpressionEvalForm(TSymbolTable& SymbolTable);

    QPlainTextEdit* ExpressionMemo;
    QPushButton* RunButton;
    QLineEdit* ResultLabel;
    QTreeView* ListView;
    QLabel* HelpLabel;
    QPushButton* CloseButton;
    QAction* ActionRun;
    QAction* ActionClose;
    QAction* ActionResetSymbols;
    QAction* DeleteSymbolItem;

    long double LastResult = 0;

    void ActionRunExecute();
    void ActionResetSymbolsExecute();
    void DeleteSelectedSymbol();
    // Double click or Enter on a row.
    void ListViewActivate(int Row);
    // A letter key in the list: the first entry at or after it.
    void JumpToLetter(char Letter);

    // The result line for a value: the formatted value, then the hexadecimal and binary
    // forms of whole values.
    static QString ResultText(long double Value);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void InsertText(const QString& Text);
    int SelectedRow() const;

    TSymbolTable& Table;
    TSymbolListModel* Model;
    QMenu* ListMenu;
};

// Shows the evaluator modally on Table (GlobalSymbolTable when null) with an optional
// caption, and returns the last result. The input starts with the text of the last use.
long double ShowExpressionEvaluator(TSymbolTable* Table = nullptr, const QString* Caption = nullptr);

}  // namespace tavrolin
