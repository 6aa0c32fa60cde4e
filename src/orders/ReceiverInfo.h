#pragma once

#include <QString>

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
};

ReceiverInfo ReceiverInfoParse(const QString& text);

}  // namespace oa
