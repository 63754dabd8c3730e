#include "app/HostDoc.h"

CHostDoc::CHostDoc(QObject* pParent) : QObject(pParent) {
    setObjectName(QStringLiteral("CHostDoc"));
}

bool CHostDoc::OnNewDocument() {
    return m_fnLoadCatalogue ? m_fnLoadCatalogue() : true;
}
