#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <functional>

#include "orders/CommandDispatcher.h"
#include "orders/OrderStatus.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace oa {

// Where an entry stands: the toolbar, "我的助理"'s menu, or the order lists' context menu and its two
// submenus.
enum class CommandPlace { kToolBar, kAssistantMenu, kStatusMenu, kStatusFlags, kStatusBatch };

// One command of the main window: every toolbar button, menu entry and hotkey is one row, written with
// named fields.
struct CommandRow {
    QString name;  // the entry's text and objectName
    CommandPlace place;
    // What it does; none while the window behind it does not exist, and the entry is then unavailable.
    std::function<void()> run = {};
    // A command over the checked rows instead: the window it opens with them, and the rule it collects them
    // by (with its message when nothing is collected), which the command table of orders/OrderCommands gives
    // by the entry's name unless the row names one. The table makes run from these.
    const SelectionRule* selection = nullptr;
    std::function<void(const SelectedOrders&)> open = {};
    QString tip = {};
    // Pages of the order lists on which a context-menu entry is available; empty for all.
    QList<OrderListId> pages = {};
    QKeyCombination key = {};  // a hotkey on the order lists
    bool visible = true;
    bool separator_before = false;
};

// The entries made from a command table, found again by name or by key.
class CommandTable {
  public:
    // Adds each row's entry to its place, in table order; submenus are made as the first row needs them.
    // A row with a selection runs dispatch with itself.
    void Build(QList<CommandRow> rows, QToolBar* tool_bar, QMenu* assistant_menu, QMenu* status_menu,
               const std::function<void(const CommandRow&)>& dispatch);
    // The row of that entry name; nullptr when there is none.
    const CommandRow* Find(const QString& name) const;
    // Sets the context-menu entries' availability for a page.
    void EnableForPage(OrderListId page);
    // Runs the hotkey's command; false when no available command has that key.
    bool RunKey(QKeyCombination key) const;

  private:
    QList<CommandRow> rows_;
    QList<QAction*> actions_;
};

}  // namespace oa
