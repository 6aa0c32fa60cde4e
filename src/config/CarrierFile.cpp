#include "config/CarrierFile.h"

#include "config/RunDirectory.h"

namespace oa {
namespace {

const QString kCourier = QStringLiteral("收件员");

}  // namespace

CarrierFile CarrierFile::Load(const RunDirectory& run_dir) {
    CarrierFile file;
    file.path_ = run_dir.CarrierIni();
    file.ini_ = IniDocument::Load(file.path_);
    return file;
}

void CarrierFile::SetListed(const QString& name, const QString& phone, const QString& id,
                            const QString& code) {
    ini_.SetValue(name, QStringLiteral("companyName"), name);
    ini_.SetValue(name, QStringLiteral("companyPhone"), phone);
    ini_.SetValue(name, QStringLiteral("id"), id);
    ini_.SetValue(name, QStringLiteral("companyNo"), code);
}

bool CarrierFile::Save() const {
    return ini_.Save(path_);
}

QString CarrierFile::Courier(const RunDirectory& run_dir, const QString& carrier) {
    return carrier.isEmpty() ? QString() : ReadIni(run_dir.CarrierIni(), carrier, kCourier);
}

bool CarrierFile::SetCourier(const RunDirectory& run_dir, const QString& carrier, const QString& courier) {
    return carrier.isEmpty() || WriteIni(run_dir.CarrierIni(), carrier, kCourier, courier);
}

}  // namespace oa
