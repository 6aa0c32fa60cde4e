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

ReceiverInfo ReceiverInfoParse(QStringView text);

// The same parse for a bulk job: the parts come out as views, into the text or into the parser's own room
// (which it keeps from text to text), so a parse allocates nothing once the room has grown. The views hold
// until the next Parse or until the text changes.
class ReceiverParser {
  public:
    struct Parts {
        QStringView name, phone, mobile, province, city, district, street, postcode;
    };
    const Parts& Parse(QStringView text);

  private:
    Parts parts_;
    QString postcode_, bracketed_, rest_, joined_, street_;
};

}  // namespace oa
