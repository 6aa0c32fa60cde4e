#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace oa {

// A shipping address as the e-waybill service spells it.
struct WaybillAddress {
    QString province;
    QString city;
    QString district;
    QString town;
    QString detail;

    bool operator==(const WaybillAddress&) const = default;
};

// One carrier the seller prints electronic waybills for: the carrier's e-waybill code (cp_code), the
// service session the seller authorised, the branch and its shipping address picked from the service, the
// label size and the label printer. An account of one shop serves that shop's orders alone; the shared one
// (no shop) serves every shop without its own.
struct EwaybillCarrier {
    QString cp_code;
    QString session;
    QString branch_code;
    QString branch_name;
    WaybillAddress address;
    QString label_size = QStringLiteral("76x130");  // a size of LabelSizes()
    QString printer;
    QString shop;  // the shop's key; empty: shared

    bool operator==(const EwaybillCarrier&) const = default;
};

// The seller's electronic waybills: the application's keys at the service (a setting, never built in), the
// receiver's privacy on the label, the carriers, and which 快递公司.ini carrier each cp_code ships as.
struct EwaybillConfig {
    QString app_key;
    QString app_secret;
    bool privacy = true;
    QList<EwaybillCarrier> carriers;
    QMap<QString, QString> carrier_names;  // cp_code -> carrier name of 快递公司.ini

    // The account that serves the shop's orders with this carrier: the shop's own, else the shared one.
    const EwaybillCarrier* Carrier(const QString& cp_code, const QString& shop = {}) const;
    // The shared account of the carrier, else its first shop's: what a run's label size and printer follow.
    const EwaybillCarrier* AnyCarrier(const QString& cp_code) const;
    // The carriers set up, each once, in the order of the settings.
    QStringList CarrierCodes() const;
    // The carrier's name for shipping: the seller's mapping, else the name the service's public code list
    // gives the code; empty for a code neither knows (said, never guessed).
    QString CarrierName(const QString& cp_code) const;
};

}  // namespace oa
