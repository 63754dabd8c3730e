#pragma once
// Open Special: one channel from each of up to four capture files becomes
// channel 1 to 4 ("Graph 1" to "Graph 4") of one new capture. The choice
// (COpenSpecialState) checks each file as it is chosen; the build reads every
// chosen channel through the bounded capture-file reader and assembles a
// fresh capture-file object, which the view writes and loads like any file.
#include "files/CaptureFile.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <functional>

class CSensorCatalogue;

constexpr int OPEN_SPECIAL_GRAPHS = 4;

/// The files and channels chosen: channel -1 leaves a graph unused.
struct COpenSpecialChoice {
    std::array<QString, OPEN_SPECIAL_GRAPHS> astrPath;
    std::array<int, OPEN_SPECIAL_GRAPHS> anChannel{-1, -1, -1, -1};
};

/// The header fields of one capture file that the choice needs.
struct COpenSpecialHeader {
    int nEntries = 0;
    std::array<bool, CHANNEL_COUNT> abPresent{};
    std::array<WORD, CHANNEL_COUNT> anSensorCode{};
    int nRateCode = 0;
    int nDuration = 0;
};

/// Reads a file through the bounded reader. False with the message to show
/// (empty when the file cannot be opened: nothing is said then).
bool ReadOpenSpecialHeader(const QString& strPath, int nCapacity, COpenSpecialHeader& header,
                           QString& strError);

/// The state of the Open Special dialog, without its widgets.
class COpenSpecialState {
public:
    explicit COpenSpecialState(const CSensorCatalogue* pCatalogue, int nCapacity)
        : m_pCatalogue(pCatalogue), m_nCapacity(nCapacity) {}

    /// The channel list for a file of several channels; returns the chosen
    /// slot, or -1 on Cancel. The names are "Ch1: ..." or "No Sensor".
    std::function<int(const std::array<QString, CHANNEL_COUNT>& astrNames)> m_fnChooseChannel;

    /// Graph g (0 to 3) takes its channel from strPath. Messages go to the notifier.
    void BrowseGraph(int g, const QString& strPath);
    /// "Ch1: " .. "Ch4: " (by slot) and the name of the first sensor with the
    /// code; "No Sensor" when the catalogue names none.
    void FormatChannelName(int nSlot, int nCode);
    /// Cancel: no graph is used.
    void Cancel() { m_choice.anChannel.fill(-1); }
    const COpenSpecialChoice& Choice() const { return m_choice; }

    std::array<QString, OPEN_SPECIAL_GRAPHS> m_strPathText;
    std::array<QString, OPEN_SPECIAL_GRAPHS> m_strChannelText;
    /// Graphs are chosen in order: Browse of graph g + 1 opens once graph g has a channel.
    std::array<bool, OPEN_SPECIAL_GRAPHS> m_abBrowseEnabled{true, false, false, false};
    int m_nRateCode = 0;
    int m_nDuration = 0;
    std::array<QString, CHANNEL_COUNT> m_strChannelName;

private:
    const CSensorCatalogue* m_pCatalogue;
    int m_nCapacity;
    COpenSpecialChoice m_choice;
};

/// Assembles the combined capture: header, codes, rate and time of graph 1's
/// file, and one block per used graph cut to the shortest of them. Every
/// chosen channel is read and checked before anything is returned; on failure
/// returns false with the message to show.
bool BuildOpenSpecialCapture(const COpenSpecialChoice& choice, int nCapacity, CCaptureFileData& data,
                             QString& strError);
