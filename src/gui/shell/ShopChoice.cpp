#include "gui/shell/ShopChoice.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

#include "session/Shops.h"

namespace oa {

bool FillShopChoice(QComboBox* choice, const QList<Shop>& shops) {
    const QVariant chosen = choice->currentData();
    const QSignalBlocker quiet(choice);
    choice->clear();
    choice->addItem(QStringLiteral("所有店铺"));
    for (const Shop& shop : shops)
        if (shop.state != ShopState::kRemoved) choice->addItem(shop.name, QStringList{shop.market, shop.key});
    choice->setCurrentIndex(std::max(0, choice->findData(chosen)));
    const bool several = SeveralShops(shops);
    choice->setVisible(several);
    return several;
}

}  // namespace oa
