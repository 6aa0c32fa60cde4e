#pragma once

#include <QString>
#include <QVariantList>

namespace oa {

// The receiver summary split into its eight parts. Parts the text does not hold come out empty.
struct ReceiverInfo {
    QString name;
    QString phone;
    QString mobile;
    QString province;
    QString city;
    QString district;
    QString street;
    QString postcode;

    // The text the detail panel writes back: name, mobile, phone, area and post code.
    QString ToText() const;
    // The eight parts in the order above, as the print lists store them.
    QVariantList Values() const { return {name, phone, mobile, province, city, district, street, postcode}; }
};

ReceiverInfo ReceiverInfoParse(const QString& text);

}  // namespace oa
