#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "orders/CommandDispatcher.h"

namespace oa {

// A command over the orders a seller picks, as the main window and the command line both know it: the
// window's entries (its checked rows) and the command line's words (--orders or --tab) under one selection
// rule. Adding a command is a row here plus its run: the window's command table opens the run's window with
// the rows the rule collected (gui/app/MainCommands.cpp), the command line runs it on the rows the rule keeps
// (cli/CliCommands.cpp).
struct OrderCommand {
    QStringList entries;  // the window's entries and objectNames; empty for the command line alone
    QStringList words;    // the command line's words; empty for the window alone
    const SelectionRule& rule;
};

const QList<OrderCommand>& OrderCommands();
// The command of a window entry or of command-line words; null when none has it.
const OrderCommand* OrderCommandOfEntry(const QString& entry);
const OrderCommand* OrderCommandOfWords(const QString& words);
// The rule of command-line words that the table holds (a fault of the program otherwise).
const SelectionRule& RuleOfWords(const QString& words);

}  // namespace oa
