#include "packing/Parcel.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "orders/OrderLineText.h"
#include "orders/OrderStatus.h"
#include "store/OrderStore.h"
#include "store/SqlText.h"

namespace oa {
namespace {

// A text that lists one entry per line, or nothing when its entries do not match the lines.
QStringList PerLine(const QString& joined, qsizetype lines) {
    const QStringList entries = SplitLines(joined);
    return entries.size() == lines ? entries : QStringList(lines);
}

void AppendDistinct(QString* text, const QString& more) {
    const QString trimmed = more.trimmed();
    if (trimmed.isEmpty() || text->contains(trimmed)) return;
    if (!text->isEmpty()) text->append(QStringLiteral("；"));
    text->append(trimmed);
}

}  // namespace

bool ParcelLine::Matches(const QString& scanned) const {
    const QString text = scanned.trimmed();
    if (text.isEmpty()) return false;
    if (!code.isEmpty()) return text.compare(code, Qt::CaseInsensitive) == 0;
    if ((!short_name.isEmpty() && text.compare(short_name, Qt::CaseInsensitive) == 0) ||
        text.compare(name, Qt::CaseInsensitive) == 0)
        return true;
    // Sellers put the style number in the title ("A1207 加厚羊羔绒外套", "针织开衫 K8821"): a word of
    // letters and digits in the name is the code on the product's tag.
    static const QRegularExpression style(QStringLiteral("^[A-Za-z0-9-]*[0-9][A-Za-z0-9-]*$"));
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word.size() >= 3 && style.match(word).hasMatch() && text.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Parcel::AllCounted() const {
    for (const ParcelLine& line : lines)
        if (!line.Done()) return false;
    return true;
}

bool FindParcel(OrderStore& store, const QString& waybill, Parcel* parcel, QString* why) {
    *parcel = {};
    const QString number = waybill.trimmed();
    if (number.isEmpty()) return true;
    parcel->waybill = number;
    RecordCursor row = store.Query(
        QStringLiteral(
            "SELECT ID, 订单号, 订单状态, 宝贝名称, 宝贝属性, 宝贝图片, 子数量, 二级货号, 收货人姓名, "
            "收货人手机, 收货人电话, 收货人地址, 买家留言, 卖家备注, 核单人, 卖家发货时间 "
            "FROM 订单详表 WHERE 运单号=? ORDER BY ID"),
        {number});
    if (!row.Ok()) {
        if (why) *why = row.Error();
        return false;
    }
    QStringList names;
    while (row.Next()) {
        const QString order_number = row.Text(QStringLiteral("订单号"));
        parcel->order_ids.append(row.Integer(QStringLiteral("ID")));
        parcel->order_numbers.append(order_number);
        parcel->statuses.append(row.Text(QStringLiteral("订单状态")));
        if (parcel->receiver.isEmpty()) {
            QStringList parts;
            for (const QString& column : {QStringLiteral("收货人姓名"), QStringLiteral("收货人手机"),
                                          QStringLiteral("收货人电话"), QStringLiteral("收货人地址")})
                if (const QString value = row.Text(column).trimmed(); !value.isEmpty()) parts.append(value);
            parcel->receiver = parts.join(QLatin1Char(' '));
        }
        AppendDistinct(&parcel->buyer_message, row.Text(QStringLiteral("买家留言")));
        AppendDistinct(&parcel->seller_memo, row.Text(QStringLiteral("卖家备注")));
        if (parcel->checker.isEmpty()) parcel->checker = row.Text(QStringLiteral("核单人"));
        if (parcel->shipped_at.isEmpty()) parcel->shipped_at = row.Text(QStringLiteral("卖家发货时间"));
        const QString joined_names = row.Text(QStringLiteral("宝贝名称"));
        if (joined_names.isEmpty()) continue;
        const QStringList line_names = SplitLines(joined_names);
        const qsizetype count = line_names.size();
        const QStringList attributes = PerLine(row.Text(QStringLiteral("宝贝属性")), count);
        const QStringList pictures = PerLine(row.Text(QStringLiteral("宝贝图片")), count);
        const QStringList quantities = PerLine(row.Text(QStringLiteral("子数量")), count);
        const QStringList codes = PerLine(row.Text(QStringLiteral("二级货号")), count);
        for (qsizetype i = 0; i < count; ++i) {
            ParcelLine line;
            line.order_number = order_number;
            line.name = line_names[i];
            line.attribute = QString(attributes[i]).remove(QLatin1Char('|')).trimmed();
            line.picture = pictures[i].trimmed();
            line.code = codes[i].trimmed();
            line.pieces = std::max(1, quantities[i].trimmed().toInt());
            parcel->lines.append(line);
            names.append(line.name);
        }
    }
    row.Close();
    if (names.isEmpty()) return true;
    // Short names as the seller set them.
    QVariantList values;
    for (const QString& name : names) values.append(name);
    RecordCursor short_names =
        store.Query(QStringLiteral("SELECT 宝贝名称, 宝贝简称 FROM 宝贝档口对应表 WHERE 宝贝名称 IN (%1)")
                        .arg(Placeholders(names.size())),
                    values);
    QHash<QString, QString> short_of;
    while (short_names.Next())
        short_of.insert(short_names.Text(QStringLiteral("宝贝名称")),
                        short_names.Text(QStringLiteral("宝贝简称")));
    for (ParcelLine& line : parcel->lines) line.short_name = short_of.value(line.name).trimmed();
    return true;
}

}  // namespace oa
