/*
 * Starts the document: any added catalogue step runs first, then the default sensor-definition set
 * loads.
 */
#include "app/HostDoc.h"

#include "sensors/SensorCodes.h"

CHostDoc::CHostDoc(QObject* pParent) : QObject(pParent) {
    setObjectName(QStringLiteral("CHostDoc"));
}

bool CHostDoc::OnNewDocument() {
    // A false from that step skips the load and ends the start-up.
    if (m_fnLoadCatalogue && !m_fnLoadCatalogue()) return false;
    LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    return true;
}
