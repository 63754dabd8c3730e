#include "files/OpenSpecial.h"

#include "graph/ScreenPoints.h"
#include "platform/Notifier.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The bounded reader's answer, with the header messages of Open Special.
bool ReadForOpenSpecial(const QString& strPath, int nCapacity, CCaptureFileData& data, QString& strError) {
    strError.clear();
    // A file that cannot be opened changes nothing; one that is not a file
    // at all (a named pipe would block) is refused like a damaged one.
    {
        QFile probe;
        QString strWhy;
        EOpenFailure eFailure = EOpenFailure::None;
        if (!OpenRegularFile(probe, strPath, strWhy, &eFailure)) {
            if (eFailure == EOpenFailure::NotAFile)
                strError = FileMsg::Damaged.arg(ReadablePath(strPath), strWhy);
            return false;
        }
    }
    QString strWhy;
    if (ReadCaptureFileData(strPath, false, nCapacity, data, strWhy)) return true;
    if (strWhy.startsWith(FileMsg::HeaderError))
        strError = FileMsg::OpenSpecialHeaderError;
    else if (strWhy.startsWith(FileMsg::DataHeaderError))
        strError = FileMsg::DataHeaderError;
    else
        strError = strWhy;
    return false;
}

void HeaderOf(const CCaptureFileData& data, COpenSpecialHeader& header) {
    header = {};
    header.nEntries = CaptureFile::EntriesForCombination(data.nChannelCombo);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        header.abPresent[ch] = data.abChannelOn[ch] != 0;
        header.anSensorCode[ch] = data.anSensorCode[ch];
    }
    header.nRateCode = data.nRateCode;
    header.nDuration = data.nDuration;
}

} // namespace

bool ReadOpenSpecialHeader(const QString& strPath, int nCapacity, COpenSpecialHeader& header,
                           QString& strError) {
    auto pData = std::make_unique<CCaptureFileData>();
    if (!ReadForOpenSpecial(strPath, nCapacity, *pData, strError)) return false;
    HeaderOf(*pData, header);
    return true;
}

void COpenSpecialState::FormatChannelName(int nSlot, int nCode) {
    if (nSlot < 0 || nSlot >= CHANNEL_COUNT) return;
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = 0;
    // A code no record names has no name: the slot shows "No Sensor", not
    // the name another file left there.
    if (nCode <= 0 || !m_pCatalogue ||
        !m_pCatalogue->FindSensorByCode(nCode, strName, nGroup0, nId, nPosition)) {
        m_strChannelName[nSlot] = FileMsg::NoSensor;
        return;
    }
    m_strChannelName[nSlot] = UiText::OpenSpecialChannel.arg(nSlot + 1) + strName;
}

void COpenSpecialState::BrowseGraph(int g, const QString& strPath) {
    if (g < 0 || g >= OPEN_SPECIAL_GRAPHS || !m_abBrowseEnabled[g]) return;
    // The graph takes the new path only with a channel from it: a file that
    // is refused leaves the graph's earlier choice whole.
    COpenSpecialHeader header;
    QString strError;
    if (!ReadOpenSpecialHeader(strPath, m_nCapacity, header, strError)) {
        if (!strError.isEmpty()) Notifier().ShowMessage(strError, ENotifyIcon::Error);
        return;
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (header.abPresent[ch])
            FormatChannelName(ch, header.anSensorCode[ch]);
        else
            m_strChannelName[ch] = FileMsg::NoSensor;
    }

    int nChannel = -1;
    if (header.nEntries > 1) {
        nChannel = m_fnChooseChannel ? m_fnChooseChannel(m_strChannelName) : -1;
        if (nChannel < 0 || nChannel >= CHANNEL_COUNT || !header.abPresent[nChannel]) return;
    } else {
        for (int ch = 0; ch < CHANNEL_COUNT && nChannel < 0; ++ch)
            if (header.abPresent[ch]) nChannel = ch;
        if (nChannel < 0) return;
    }

    if (g == 0) {
        m_nRateCode = header.nRateCode;
        m_nDuration = header.nDuration;
    } else if (header.nRateCode != m_nRateCode || header.nDuration != m_nDuration) {
        m_choice.anChannel[g] = -1;
        Notifier().ShowMessage(FileMsg::OpenSpecialNotSame, ENotifyIcon::Error);
        m_strPathText[g].clear();
        m_strChannelText[g].clear();
        return;
    }
    m_choice.astrPath[g] = strPath;
    m_choice.anChannel[g] = nChannel;
    m_strPathText[g] = strPath;
    m_strChannelText[g] = m_strChannelName[nChannel];
    if (g + 1 < OPEN_SPECIAL_GRAPHS) m_abBrowseEnabled[g + 1] = true;
}

bool BuildOpenSpecialCapture(const COpenSpecialChoice& choice, int nCapacity, CCaptureFileData& out,
                             QString& strError) {
    out = CCaptureFileData{};
    std::array<bool, CHANNEL_COUNT> abOn{};
    int nCount = std::numeric_limits<int>::max();
    bool bAny = false;
    bool bFirst = true;
    for (int g = 0; g < OPEN_SPECIAL_GRAPHS; ++g) {
        const int c = choice.anChannel[g];
        if (c == -1) continue;
        const QString& strPath = choice.astrPath[g];
        auto pData = std::make_unique<CCaptureFileData>();
        if (!ReadForOpenSpecial(strPath, nCapacity, *pData, strError)) {
            if (strError.isEmpty()) strError = FileMsg::TkaNotFound + QLatin1Char('\n') + strPath;
            return false;
        }
        const CCaptureFileData& d = *pData;
        if (c < 0 || c >= CHANNEL_COUNT || !d.abChannelOn[c] || !d.HasSamples(c)) {
            strError = FileMsg::Damaged.arg(strPath, FileMsg::DamagedNoChannel.arg(c + 1));
            return false;
        }
        if (bFirst) {
            out.nRateCode = d.nRateCode;
            out.nDuration = d.nDuration;
            bFirst = false;
        } else if (d.nRateCode != out.nRateCode || d.nDuration != out.nDuration) {
            // The file changed since it was chosen.
            strError = FileMsg::OpenSpecialNotSame;
            return false;
        }
        std::vector<std::uint16_t>& block = out.anSamples[g];
        block.resize(static_cast<std::size_t>(d.nSampleCount));
        if (d.nSampleCount > 0 && !d.ReadSamplesFromFile(c, 0, d.nSampleCount, block.data())) {
            strError = FileMsg::ChangedWhileReading.arg(strPath);
            return false;
        }
        abOn[g] = true;
        out.abChannelOn[g] = 1;
        out.anSensorCode[g] = d.anSensorCode[c];
        nCount = std::min(nCount, d.nSampleCount);
        bAny = true;
    }
    if (!bAny) return false;
    for (auto& block : out.anSamples)
        if (block.size() > static_cast<std::size_t>(nCount)) block.resize(static_cast<std::size_t>(nCount));
    out.nSampleCount = nCount;
    out.nChannelCombo = CGraphPipeline::ChannelCombination(abOn);
    // The stretch step of a capture just cleared: the five steps the view
    // runs after loading it go once round and end on the sensors' whole
    // ranges, with an autoscale as the next Stretch.
    out.nStretchStep = 0;
    return true;
}
