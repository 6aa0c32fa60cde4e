#include "gui/app/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "orders/OrderCommands.h"

namespace oa {
namespace {

const QString kFlagsMenu = QStringLiteral("设置订单状态");
const QString kBatchMenu = QStringLiteral("批量修改订单信息");

}  // namespace

void CommandTable::Build(QList<CommandRow> rows, QToolBar* tool_bar, QMenu* assistant_menu,
                         QMenu* status_menu, const std::function<void(const CommandRow&)>& dispatch) {
    rows_ = std::move(rows);
    for (CommandRow& row : rows_) {
        // A command over the checked rows takes its rule from the one table the command line reads too.
        if (const OrderCommand* command = OrderCommandOfEntry(row.name);
            command && row.open && !row.selection)
            row.selection = &command->rule;
        if (row.selection && row.open) row.run = [dispatch, row] { dispatch(row); };
    }
    auto submenu = [status_menu](const QString& name) {
        if (auto* menu = status_menu->findChild<QMenu*>(name)) return menu;
        QMenu* menu = status_menu->addMenu(name);
        menu->setObjectName(name);
        return menu;
    };
    for (const CommandRow& row : rows_) {
        QAction* action = nullptr;
        if (row.separator_before && row.place != CommandPlace::kToolBar &&
            row.place != CommandPlace::kAssistantMenu)
            status_menu->addSeparator();
        switch (row.place) {
            case CommandPlace::kToolBar:
                action = tool_bar->addAction(row.name);
                break;
            case CommandPlace::kAssistantMenu:
                action = assistant_menu->addAction(row.name);
                break;
            case CommandPlace::kStatusMenu:
                action = status_menu->addAction(row.name);
                break;
            case CommandPlace::kStatusFlags:
                action = submenu(kFlagsMenu)->addAction(row.name);
                break;
            case CommandPlace::kStatusBatch:
                action = submenu(kBatchMenu)->addAction(row.name);
                break;
        }
        action->setObjectName(row.name);
        if (!row.tip.isEmpty()) action->setToolTip(row.tip);
        action->setVisible(row.visible);
        action->setEnabled(static_cast<bool>(row.run));
        if (row.run) QObject::connect(action, &QAction::triggered, action, [run = row.run] { run(); });
        actions_.append(action);
    }
}

const CommandRow* CommandTable::Find(const QString& name) const {
    for (const CommandRow& row : rows_) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

void CommandTable::EnableForPage(OrderListId page) {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        const CommandRow& row = rows_[i];
        if (row.pages.isEmpty()) continue;
        actions_[i]->setEnabled(row.run && row.pages.contains(page));
    }
}

bool CommandTable::RunKey(QKeyCombination key) const {
    for (const CommandRow& row : rows_) {
        if (row.key == key && row.key != QKeyCombination() && row.run) {
            row.run();
            return true;
        }
    }
    return false;
}

}  // namespace oa
