#pragma once

#include <QString>
#include <QStringList>

#include "config/IniFile.h"

namespace oa {

class RunDirectory;

// "快递模板/快递公司.ini": one section per carrier, named as the marketplace names it. Its keys are spelled
// here alone.
class CarrierFile {
  public:
    static CarrierFile Load(const RunDirectory& run_dir);
    QStringList Names() const { return ini_.SectionNames(); }
    QString Value(const QString& carrier, const QString& key) const { return ini_.Value(carrier, key); }
    // The marketplace's carrier id, sent with a shipment.
    QString MarketplaceId(const QString& carrier) const { return Value(carrier, QStringLiteral("id")); }
    // A carrier as the marketplace lists it: its four keys (companyName, companyPhone, id, companyNo); the
    // seller's own keys of the section stay.
    void SetListed(const QString& name, const QString& phone, const QString& id, const QString& code);
    bool Save() const;

    // The courier (收件员) the seller keeps for a carrier.
    static QString Courier(const RunDirectory& run_dir, const QString& carrier);
    static bool SetCourier(const RunDirectory& run_dir, const QString& carrier, const QString& courier);

  private:
    QString path_;
    IniDocument ini_;
};

}  // namespace oa
