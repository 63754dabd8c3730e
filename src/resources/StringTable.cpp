/*
 * Maps the program's string numbers to their English texts and answers lookups by number. A single
 * map, built once, holds every text. LoadString is the only way in: it finds a number in that map
 * and gives back its text, or an empty string when the number has none. Texts without a number
 * live as named constants in the header, not here.
 */
#include "resources/StringTable.h"

#include <unordered_map>

namespace {
// Returns the one shared table. Because the map is a function-local static, it is built on the
// first call from any caller. C++11 makes that first build thread-safe, and later calls reuse it.
const std::unordered_map<int, QString>& Table() {
    // The order of entries does not matter to lookups: 20336 to 20340 stand before 20328, for
    // example. Lists that callers read by position must still keep their numbers contiguous. If a
    // key were written twice, the initializer list would keep only its first entry. Several
    // numbers share the same text, such as the group and sensor names given per channel. Example:
    // capture time index 2 is IDS_TIME_FIRST + 2 = 20175, which gives "5 Secs".
    static const std::unordered_map<int, QString> s_table = {
        {104, QStringLiteral("Windows sockets initialization failed.")},
        {112, QStringLiteral("Group1(Noverascope)")},
        {113, QStringLiteral("No Sensor")},
        // The remote-log set-up.
        {114, QStringLiteral("Send Settings")},
        {115, QStringLiteral("Settings Sent")},
        {116, QStringLiteral("Settings not sent yet!\n Confirm Exit?")},
        {117, QStringLiteral("15000 samples limit reached\nPlease lower the sampling rate or the capture duration")},
        {128, QStringLiteral("Noverascope_v50\n\nvKorin TKA\n\n\nTKA\nvKorin TKA Document")},
        {20008, QStringLiteral("Group1(Noverascope)")},
        {20019, QStringLiteral("Group1(Noverascope)")},
        {20030, QStringLiteral("Group1(Noverascope)")},
        {20041, QStringLiteral("No Sensor")},
        {20069, QStringLiteral("No Sensor")},
        {20097, QStringLiteral("No Sensor")},
        {20125, QStringLiteral("V")},
        {20153, QStringLiteral("Ch.1")},
        {20350, QStringLiteral("Sine Output")},
        // The sound generator's modes (20350-20355) and frequency list.
        {20351, QStringLiteral("Pulse Output")},
        {20352, QStringLiteral("Playback Mode")},
        {20353, QStringLiteral("Random Pulse")},
        {20354, QStringLiteral("Pulse Train")},
        {20355, QStringLiteral("Harmonics Generator")},
        {20320, QStringLiteral("10 Hz")},
        {20321, QStringLiteral("20 Hz")},
        {20322, QStringLiteral("50 Hz")},
        {20323, QStringLiteral("80 Hz")},
        {20324, QStringLiteral("100 Hz")},
        {20325, QStringLiteral("150 Hz")},
        {20326, QStringLiteral("200 Hz")},
        {20327, QStringLiteral("250 Hz")},
        {20336, QStringLiteral("380 Hz")},
        {20337, QStringLiteral("383 Hz")},
        {20338, QStringLiteral("384 Hz")},
        {20339, QStringLiteral("385 Hz")},
        {20340, QStringLiteral("390 Hz")},
        {20328, QStringLiteral("500 Hz")},
        {20334, QStringLiteral("700 Hz")},
        {20329, QStringLiteral("1000 Hz")},
        {20335, QStringLiteral("1500 Hz")},
        {20330, QStringLiteral("2000 Hz")},
        {20331, QStringLiteral("2500 Hz")},
        {20332, QStringLiteral("3000 Hz")},
        {20333, QStringLiteral("User Input")},
        // The analysis list, by analysis index.
        {20600, QStringLiteral("Differentiation")},
        {20601, QStringLiteral("Differentiation (Slow)")},
        {20602, QStringLiteral("Differentiation (Kinematics)")},
        {20603, QStringLiteral("Linear Regression")},
        {20604, QStringLiteral("Speed (Rotary Motion)")},
        {20605, QStringLiteral("Integration")},
        {20606, QStringLiteral("Instantaneous Frequency")},
        // The Tools list, by position.
        {20700, QStringLiteral("Input My Own Data Mode")},
        {20701, QStringLiteral("Compute Speed(Photogate)")},
        {20702, QStringLiteral("Color Setting")},
        {20703, QStringLiteral("Newton's 3rd Law")},
        {20704, QStringLiteral("Small resolution")},
        {20705, QStringLiteral("Invert Data")},
        {20706, QStringLiteral("Remote Log Setup")},
        {20707, QStringLiteral("Remote Log Data")},
        // The drop counter's maximum volumes (ml), by setting index (20300 + index).
        {20300, QStringLiteral("5")},
        {20301, QStringLiteral("10")},
        {20302, QStringLiteral("25")},
        {20303, QStringLiteral("50")},
        {20304, QStringLiteral("100")},
        {20305, QStringLiteral("150")},
        {20306, QStringLiteral("200")},
        // Sampling rates by device rate code (20156 + code).
        {20156, QStringLiteral("1 Samples/s")},
        {20157, QStringLiteral("10 Samples/s")},
        {20158, QStringLiteral("50 Samples/s")},
        {20159, QStringLiteral("100 Samples/s")},
        {20160, QStringLiteral("1000 Samples/s")},
        {20161, QStringLiteral("4000 Samples/s")},
        {20162, QStringLiteral("8000 Samples/s")},
        {20163, QStringLiteral("10000 Samples/s")},
        {20164, QStringLiteral("16000 Samples/s")},
        {20165, QStringLiteral("20000 Samples/s")},
        {20166, QStringLiteral("24000 Samples/s")},
        {20167, QStringLiteral("32000 Samples/s")},
        {20168, QStringLiteral("500 Samples/s")},
        // Capture times by list position (20173 + position).
        {20173, QStringLiteral("1 Sec")},
        {20174, QStringLiteral("2 Secs")},
        {20175, QStringLiteral("5 Secs")},
        {20176, QStringLiteral("6 Secs")},
        {20177, QStringLiteral("10 Secs")},
        {20178, QStringLiteral("30 Secs")},
        {20179, QStringLiteral("1 Min")},
        {20180, QStringLiteral("2 Mins")},
        {20181, QStringLiteral("3 Mins")},
        {20182, QStringLiteral("4 Mins")},
        {20183, QStringLiteral("5 Mins")},
        {20184, QStringLiteral("10 Mins")},
        {20185, QStringLiteral("15 Mins")},
        {20186, QStringLiteral("20 Mins")},
        {20187, QStringLiteral("30 Mins")},
        {20188, QStringLiteral("1 Hour")},
        {20189, QStringLiteral("2 Hours")},
        {20190, QStringLiteral("5 Hours")},
        {20191, QStringLiteral("10 Hours")},
        {20192, QStringLiteral("1 Days")},
        {20193, QStringLiteral("2 Days")},
        // Very slow sampling rates (20400 + position).
        {20400, QStringLiteral("1 Data Per 10 Secs")},
        {20401, QStringLiteral("1 Data Per 1 Min")},
        {20402, QStringLiteral("1 Data Per 10 Mins")},
        {20403, QStringLiteral("1 Data Per 1 Hour")},
    };
    // The reference stays valid for the rest of the program, since the map is static and never
    // changed after it is built.
    return s_table;
}
} // namespace

// Any int is accepted, including zero and negative numbers. A number that is not in the table
// gives an empty string instead of failing.
QString LoadString(int nId) {
    const auto& t = Table();
    // One hashed lookup per call, so the cost does not grow with the number of entries.
    auto it = t.find(nId);
    // An unknown number yields a default-constructed QString, which is empty. Callers cannot tell
    // it apart from a listed empty text, but no entry here is empty. Example: LoadString(20169)
    // lies just past the sampling rates, which end at 20168, so it returns empty.
    return it == t.end() ? QString() : it->second;
}
