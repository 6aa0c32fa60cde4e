#include "orders/OrderCommands.h"

namespace oa {

const QList<OrderCommand>& OrderCommands() {
    static const QList<OrderCommand> commands = {
        {{QStringLiteral("打快递单"), QStringLiteral("打印快递单")},
         {QStringLiteral("print waybills")},
         selection::PrintWaybills()},
        {{QStringLiteral("打印电子面单")}, {QStringLiteral("print ewaybills")}, selection::PrintWaybills()},
        {{QStringLiteral("打发货单"), QStringLiteral("打印发货单")},
         {QStringLiteral("print notes")},
         selection::PrintDeliveryNotes()},
        {{QStringLiteral("导出货单")},
         {QStringLiteral("print picking"), QStringLiteral("export picking"), QStringLiteral("export orders")},
         selection::ExportPicking()},
        {{QStringLiteral("批量发货")}, {QStringLiteral("ship")}, selection::Ship()},
        {{QStringLiteral("回收单号")}, {QStringLiteral("ewaybill cancel")}, selection::RecycleEwaybills()},
        {{QStringLiteral("物流公司和订单号")}, {}, selection::EditLogistics()},
        {{QStringLiteral("删除选中交易")}, {}, selection::Delete()},
    };
    return commands;
}

const OrderCommand* OrderCommandOfEntry(const QString& entry) {
    for (const OrderCommand& command : OrderCommands())
        if (command.entries.contains(entry)) return &command;
    return nullptr;
}

const OrderCommand* OrderCommandOfWords(const QString& words) {
    for (const OrderCommand& command : OrderCommands())
        if (command.words.contains(words)) return &command;
    return nullptr;
}

const SelectionRule& RuleOfWords(const QString& words) {
    const OrderCommand* command = OrderCommandOfWords(words);
    Q_ASSERT(command);
    return command ? command->rule : selection::ExportPicking();
}

}  // namespace oa
