#include "config/CarrierFile.h"

#include "config/RunDirectory.h"

namespace oa {

CarrierFile CarrierFile::Load(const RunDirectory& run_dir) {
    CarrierFile file;
    file.ini_ = IniDocument::Load(run_dir.CarrierIni());
    return file;
}

}  // namespace oa
