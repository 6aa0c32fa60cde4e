#pragma once

#include <QString>
#include <QStringList>

namespace oa {

class Marketplace;
class RunDirectory;
struct CarrierList;

// The outcome of "更新快递列表": how many carriers were written, or why nothing was.
struct CarrierUpdate {
    bool ok = false;
    int written = 0;
    QString error;
    QStringList skipped;  // names the file cannot hold as themselves, left out

    // What the seller is told: the carriers updated, and the ones left out by name.
    QString Text() const;
};

// Writes the four keys of each carrier the marketplace listed into "快递模板/快递公司.ini" (companyName,
// companyPhone, id, companyNo), one section per name; other keys and sections stay. A list that could not be
// read writes nothing.
CarrierUpdate ApplyCarrierList(const CarrierList& list, const RunDirectory& run_dir);
CarrierUpdate UpdateCarrierList(Marketplace& market, const RunDirectory& run_dir);

}  // namespace oa
