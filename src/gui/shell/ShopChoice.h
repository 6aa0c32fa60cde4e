#pragma once

#include <QList>

class QComboBox;

namespace oa {

struct Shop;

// A shop choice (the lists' filter, the statistics): 所有店铺 first, then every shop not removed, each item's
// data {marketplace, shop key}; the choice kept when its shop is still there. Shown only while there are
// several shops; returns whether there are.
bool FillShopChoice(QComboBox* choice, const QList<Shop>& shops);

}  // namespace oa
