#include "graph/GraphColorSet.h"

QString FormatColorSetting(const CGraphColorSet&) { return {}; }
int ParseColorSetting(const QString&, CGraphColorSet&) { return 0; }
bool ReadColorSetting(const QString&, CGraphColorSet&) { return false; }
bool WriteColorSetting(const QString&, const CGraphColorSet&) { return false; }
void LoadColorSettings(CGraphColorSet&, QString&) {}
bool SaveColorSettings(const CGraphColorSet&, QString&) { return false; }
