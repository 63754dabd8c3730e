#include "resources/StringTable.h"

#include <unordered_map>

namespace {
const std::unordered_map<int, QString>& Table() {
    static const std::unordered_map<int, QString> s_table = {
        {104, QStringLiteral("Windows sockets initialization failed.")},
        {112, QStringLiteral("Group1(Noverascope)")},
        {113, QStringLiteral("No Sensor")},
        {128, QStringLiteral("Noverascope_v50\n\nvKorin TKA\n\n\nTKA\nvKorin TKA Document")},
        {20008, QStringLiteral("Group1(Noverascope)")},
        {20019, QStringLiteral("Group1(Noverascope)")},
        {20030, QStringLiteral("Group1(Noverascope)")},
        {20041, QStringLiteral("No Sensor")},
        {20069, QStringLiteral("No Sensor")},
        {20097, QStringLiteral("No Sensor")},
        {20125, QStringLiteral("V")},
        {20350, QStringLiteral("Sine Output")},
    };
    return s_table;
}
} // namespace

QString LoadString(int nId) {
    const auto& t = Table();
    auto it = t.find(nId);
    return it == t.end() ? QString() : it->second;
}
