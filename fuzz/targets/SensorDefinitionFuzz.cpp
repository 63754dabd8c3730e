// The sensor-definition files of the install folder: uvf.txt and
// uvf_ex.txt (calibration records), sensors.txt and sensors_ex.txt (sensor
// records, UTF-16), groups.txt, AutoID.txt and AUTOIDLOAD.txt (as the
// id-voltage table and as the upload copy). The first input byte chooses the
// file; the rest is its content, read from a private install folder by the
// catalogue's own reader, after which the catalogue is looked up as the
// program does.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
struct CDefinitionFile {
    const char* pszPath; ///< under the install folder
    int nReader;
};
constexpr CDefinitionFile FILES[] = {
    {"uvf54/uvf.txt", 0}, {"uvf54/uvf_ex.txt", 1},     {"uvf54/sensors.txt", 2}, {"uvf54/sensors_ex.txt", 3},
    {"groups.txt", 4},    {"uvf54/AUTOIDLOAD.txt", 5}, {"uvf54/AutoID.txt", 6},  {"uvf54/AUTOIDLOAD.txt", 7},
};
} // namespace

int FuzzSensorDefinitions(const std::uint8_t* pData, std::size_t nSize) {
    FuzzSupport::QuietNotifier();
    if (nSize < 1) return 0;
    static const QString strInstall = [] {
        const QString s = FuzzSupport::ScratchDir() + QStringLiteral("/install");
        FUZZ_CHECK(QDir().mkpath(s + QStringLiteral("/uvf54")));
        return s;
    }();
    SetInstallDir(strInstall);
    const CDefinitionFile& f = FILES[pData[0] % std::size(FILES)];
    const QString strPath = strInstall + QLatin1Char('/') + QLatin1String(f.pszPath);
    FuzzSupport::WriteFile(strPath, pData + 1, nSize - 1);

    CSensorCatalogue catalogue;
    switch (f.nReader) {
    case 0:
    case 1:
        catalogue.ReadUvfFile(UVF_FOLDER_DEFAULT, f.nReader == 1);
        break;
    case 2:
    case 3:
        catalogue.ReadSensorsFile(UVF_FOLDER_DEFAULT, f.nReader == 3);
        break;
    case 4:
        catalogue.ReadGroupsFile();
        break;
    case 5:
        catalogue.ReadIdVoltageTable(UVF_FOLDER_DEFAULT);
        break;
    case 6:
        catalogue.LoadAutoIdFile(UVF_FOLDER_DEFAULT);
        break;
    default: {
        const int nOk = catalogue.LoadAutoIdLoadTable();
        FUZZ_CHECK(nOk == 0 || nOk == 1);
        FUZZ_CHECK(catalogue.m_nAutoIdLoadCount >= 0 &&
                   catalogue.m_nAutoIdLoadCount <= CSensorCatalogue::ID_VOLTAGE_ROWS);
        FUZZ_CHECK(catalogue.m_pAutoIdLoad.size() ==
                   static_cast<std::size_t>(catalogue.m_nAutoIdLoadCount) * 4);
        break;
    }
    }
    QFile::remove(strPath);

    // What the records promise.
    FUZZ_CHECK(catalogue.m_CoefList.size() <=
               static_cast<std::size_t>(CSensorCatalogue::MAX_CALIBRATION_RECORDS));
    for (std::size_t i = 0; i < catalogue.m_CoefList.size(); ++i)
        FUZZ_CHECK(catalogue.m_CoefList[i].nRecord == static_cast<int>(i) + 1);
    for (const CSensorStruct& rec : catalogue.m_SensorList) {
        FUZZ_CHECK(rec.strUnit.size() < CSensorStruct::UNIT_CHARS);
        FUZZ_CHECK(rec.strName.size() < CSensorStruct::NAME_CHARS);
    }
    for (const CGroupText& g : catalogue.m_GroupList)
        FUZZ_CHECK(g.strName.size() < CGroupText::NAME_CHARS);

    // The look-ups the program makes of a catalogue.
    for (int mv : {-1, 0, 1, 250, 1000, 2500, 4000, 4001, 4999, 5000})
        (void)catalogue.SensorIdFromVoltage(mv);
    // The first records (each look-up walks the list from its head).
    const std::size_t nLooked = std::min<std::size_t>(catalogue.m_SensorList.size(), 8);
    for (std::size_t i = 0; i < nLooked; ++i) {
        const CSensorStruct& rec = catalogue.m_SensorList[i];
        QString strName;
        int nGroup0 = 0, nId = 0, nPosition = -1;
        FUZZ_CHECK(catalogue.FindSensorByCode(rec.nCode, strName, nGroup0, nId, nPosition));
        FUZZ_CHECK(nPosition >= 0 && nPosition <= static_cast<int>(i) && catalogue.SensorAt(nPosition));
        (void)catalogue.GetSensorName(rec.nGroup, rec.nId);
        (void)catalogue.SensorCodeFromGroupId(rec.nGroup, rec.nId);
        (void)catalogue.GetAutoIdCount(rec.nGroup, rec.nId);
        FUZZ_CHECK(catalogue.FindSensorIndex(rec.nGroup, rec.nId) <= static_cast<int>(i));
        (void)catalogue.CalibrationForCode(rec.nCode);
        (void)catalogue.GroupAt(rec.nGroup);
    }
    for (int g = -1; g <= CSensorCatalogue::AUTOID_GROUPS + 1; ++g)
        for (int id : {-1, 0, 1, 199, 200})
            (void)catalogue.GetAutoIdCount(g, id);
    return 0;
}
