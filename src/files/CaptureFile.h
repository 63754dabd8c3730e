#pragma once
// The capture-file format: the header, the samples and the tagged sections,
// read into and written from a CCaptureFileData. Reading is a pure step: the
// whole file is read and checked into the data object, and nothing of the
// view changes until the caller applies it (CaptureFileApply.h).
#include "analysis/OwnDataTable.h"
#include "files/CaptureFileState.h"
#include "platform/BasicTypes.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace CaptureFile {
/// The one length cap of every text in a file, for writer and readers alike.
constexpr int MAX_TEXT_CHARS = 4096;
/// Samples per channel a file may hold (the store's size).
constexpr int MAX_SAMPLES = 12000000;
/// Highest rate code (one sample per hour).
constexpr int MAX_RATE_CODE = 60003;
constexpr int MAX_DURATION_SECONDS = 172800;
/// Unit texts keep at most this many characters.
constexpr int UNIT_CHARS = 9;
/// Own-data values per channel a file may carry: the table's rows and the
/// sample after them (N = rows + 1), at positions 1 .. N of the 500-value arrays.
constexpr int MAX_OWN_DATA_ROWS = OWN_DATA_MAX_ROWS + 1;
static_assert(MAX_OWN_DATA_ROWS < CCaptureFileState::OWN_DATA_ROWS,
              "a full own-data table must fit the file's own-data arrays");
/// The magic every file is written with.
inline constexpr char MAGIC[] = "VKRBF4";
/// Sensor codes whose store holds the value itself; the file keeps value x 5000.
bool IsScaledValueCode(int nCode);
/// Number of channel entries that follow a combination code; -1 for a code
/// outside -1 .. 11.
int EntriesForCombination(int nCombo);
} // namespace CaptureFile

struct CCaptureFileData {
    // --- Header --------------------------------------------------------------
    QByteArray strMagic = CaptureFile::MAGIC;
    int nFileLayout = 2;
    bool bWideText = true;
    bool bVqd = false;
    int nChannelCombo = -1;
    std::array<BYTE, CHANNEL_COUNT> abChannelOn{};
    std::array<WORD, CHANNEL_COUNT> anSensorCode{};
    /// Channels that hold captured samples although they are not shown
    /// (data-analysis mode hides them): their blocks carry the samples.
    std::array<BYTE, CHANNEL_COUNT> abHiddenCapture{};
    /// The writer writes the slot's samples (else a block of zeros).
    bool WritesSamples(int ch) const { return abChannelOn[ch] != 0 || abHiddenCapture[ch] != 0; }
    /// The sensor code of the samples a slot's block holds, which says
    /// whether the block keeps value x 5000: the slot's own code, but where
    /// data-analysis mode hides a captured channel or shows a best straight
    /// line on it, the code the mode saved: the line keeps no samples, the
    /// store still holds the capture that leaving the mode shows again. -1
    /// for a slot that is neither active nor hidden (its block is zeros).
    int SampleCode(int ch) const;
    int nRateCode = 1000;
    int nDuration = 1;
    int nSampleCount = 0;
    /// The values of the sample blocks as stored (a .vqd file's are int16
    /// bit patterns), for data made in memory. Empty for a slot without a block.
    std::array<std::vector<std::uint16_t>, CHANNEL_COUNT> anSamples;
    /// Parsed bytes keep their blocks here, at these offsets (-1: no block).
    QByteArray rawFile;
    std::array<qsizetype, CHANNEL_COUNT> anSampleOffset{-1, -1, -1, -1};
    /// A file read by ReadCaptureFileData leaves its blocks in the file (kept
    /// open here); the offsets are then the file's.
    std::shared_ptr<QFile> pSampleFile;
    /// Reads values nFirst .. nFirst+nCount-1 of a slot's block from the
    /// file. False when the file no longer holds them all (the rest are 0).
    bool ReadSamplesFromFile(int ch, int nFirst, int nCount, std::uint16_t* pOut) const;
    /// The slot has a block of nSampleCount values.
    bool HasSamples(int ch) const {
        return anSampleOffset[ch] >= 0 || anSamples[ch].size() >= static_cast<std::size_t>(nSampleCount);
    }
    /// Value i of a slot's block (0 where there is none).
    std::uint16_t SampleAt(int ch, int i) const {
        if (anSampleOffset[ch] >= 0 && !pSampleFile) {
            const auto* p =
                reinterpret_cast<const std::uint8_t*>(rawFile.constData()) + anSampleOffset[ch] + 2 * i;
            return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        }
        const auto k = static_cast<std::size_t>(i);
        return k < anSamples[ch].size() ? anSamples[ch][k] : 0;
    }

    // --- Sections (present when set) -------------------------------------------
    /// m_strPrintInfo order: [0] class, [1] name, [2] comments, [3] title.
    std::optional<std::array<QString, 4>> astrPrintInfo;
    struct CZero {
        std::array<BYTE, CHANNEL_COUNT> abOn{};
        std::array<float, CHANNEL_COUNT> afOffset{};
    };
    std::optional<CZero> zero;
    std::optional<QString> strVersion;
    struct CDrop {
        BYTE nSetting = 0;
        std::array<float, CHANNEL_COUNT> afVolume{};
    };
    std::optional<CDrop> drop;
    struct CZoom {
        int nLevel = 0;
        std::array<BYTE, CHANNEL_COUNT> abState{};
        std::array<double, CCaptureFileState::ZOOM_LEVELS> adMin{};
        std::array<double, CCaptureFileState::ZOOM_LEVELS> adMax{};
    };
    std::optional<CZoom> zoom;
    struct CXY {
        BYTE bMode = 0;
        std::array<int, 6> anSaved{};
        std::array<int, CHANNEL_COUNT> anMax{};
        std::array<int, CHANNEL_COUNT> anMin{};
    };
    std::optional<CXY> xy;
    std::optional<int> nCurChannel;
    struct CRanges {
        std::array<double, CHANNEL_COUNT> adMin{};
        std::array<double, CHANNEL_COUNT> adMax{};
    };
    std::optional<CRanges> xScale;
    std::optional<CRanges> yScale;
    struct CCursor {
        BYTE bHide = 0;
        int nMode = 0;
        /// m_afCursorValue order.
        std::array<float, 4> afValue{};
    };
    std::optional<CCursor> cursor;
    std::optional<CFileLabel> cursorLabel;
    std::optional<std::array<BYTE, CHANNEL_COUNT>> abMedian;
    std::optional<std::array<BYTE, 2>> abSeparate;
    /// m_abDifferentiation order; the file carries [0] [7] [5] [4] [8] [6].
    std::optional<std::array<BYTE, 9>> abDifferentiation;
    struct CDownscale {
        std::array<std::vector<double>, CHANNEL_COUNT> adDisplay;
    };
    std::optional<CDownscale> downscale;
    struct CDataAnalysis {
        BYTE bOn = 0;
        int nRegressionLineChannel = 0;
        int nSavedChannelCombo = 0;
        int nSavedCurChannel = 0;
        std::array<int, CHANNEL_COUNT> anSavedChannelOn{};
        std::array<double, CHANNEL_COUNT> adSavedYMin{};
        std::array<double, CHANNEL_COUNT> adSavedYMax{};
        std::array<QString, CHANNEL_COUNT> astrSavedUnit;
        std::array<WORD, CHANNEL_COUNT> anSavedCode{};
        std::array<std::array<float, 2>, CHANNEL_COUNT> afSavedRange{};
    };
    std::optional<CDataAnalysis> dataAnalysis;
    std::optional<std::array<std::array<float, 2>, CHANNEL_COUNT>> afYRange;
    std::optional<std::array<QString, CHANNEL_COUNT>> astrTitle;
    /// SNRUNI after YTITLE.
    std::optional<std::array<QString, CHANNEL_COUNT>> astrUnit;
    std::optional<CFileLabel> resultLabel;
    struct CBox {
        BYTE bExists = 0;
        BYTE bDragging = 0;
        std::array<float, 2> afEdge{};
    };
    std::optional<CBox> box;
    struct CRegression {
        BYTE bOn = 0;
        int nChannel = 0;
    };
    std::optional<CRegression> regression;
    /// SNRUNI after LINREG (own data plotted); read later, it wins.
    std::optional<std::array<QString, CHANNEL_COUNT>> astrOwnUnit;
    struct COwnData {
        BYTE bPlotted = 0;
        BYTE bConnect = 0;
        BYTE bShowMarkers = 0;
        std::array<short, CHANNEL_COUNT> anDecimals{};
        std::array<QString, CHANNEL_COUNT> astrName;
        /// Values 1 .. N (a .vqd file's 0 .. N-1) of each channel.
        std::array<std::vector<double>, CHANNEL_COUNT> adValues;
    };
    std::optional<COwnData> ownData;
    struct CEqualize {
        BYTE bOn = 0;
        int nState = 0;
        std::array<float, CHANNEL_COUNT> afOffset{};
    };
    std::optional<CEqualize> equalize;
    std::optional<int> nAutoStop;
    std::optional<int> nGraphMeter;
    std::optional<int> nDeviceType;
    std::optional<int> nStretchStep;
    struct CPhotogate {
        float fWidth = 0.0f;
        BYTE bFirstDip = 0;
        BYTE bDipHigh = 0;
        /// One entry per photogate channel: (speed, time) pairs.
        std::vector<std::vector<std::array<float, 2>>> aEvents;
    };
    std::optional<CPhotogate> photogate;
    std::optional<float> fDiscDiameter;
    struct CIntegration {
        short nIndex = 0;
        float fArea = 0.0f;
    };
    std::optional<CIntegration> integration;
    std::optional<float> fCartScale;
    bool bBle40 = false;
    struct CAnnotations {
        BYTE bPresent = 0;
        std::array<QString, 4> astrText;
        std::array<int, 4> anPos{};
        std::array<int, 4> anValue{};
    };
    std::optional<CAnnotations> annotations;
    std::optional<std::array<int, 3>> anSensCal;

    // --- What the reader noticed -------------------------------------------------
    /// Unknown tags skipped, and the first of them as people can read it
    /// (a byte that is not printable as \xNN).
    int nUnknownTags = 0;
    QString strFirstUnknownTag;
    /// The file ended inside a section (that section was dropped).
    bool bCutShort = false;
    /// The file ends right after its samples: none of the sections that are
    /// always written is there.
    bool bEndsAfterSamples = false;
};

/// Where the writer takes the samples of an active channel from: fills
/// pOut[0 .. n-1] with samples nFirst .. nFirst+n-1 of the slot in capture
/// order, already converted to the stored 16-bit form.
class ICaptureSampleSource {
public:
    virtual ~ICaptureSampleSource() = default;
    /// bScaled: the block keeps value x 5000 (the slot's SampleCode is one
    /// of IsScaledValueCode).
    virtual void ReadSamples(int nSlot, bool bScaled, int nFirst, int nCount, std::uint16_t* pOut) = 0;
};

/// Parses a whole file. bVqd selects the .vqd variant. nCapacity: the store's
/// steps per channel. On failure returns false with strError the message
/// (naming strPath); data is then unusable.
bool ParseCaptureFile(const QByteArray& bytes, bool bVqd, int nCapacity, const QString& strPath,
                      CCaptureFileData& data, QString& strError);

/// Reads and parses a file.
bool ReadCaptureFileData(const QString& strPath, bool bVqd, int nCapacity, CCaptureFileData& data,
                         QString& strError);

/// The file's bytes up to the samples, and the sections after them.
QByteArray CaptureFileHeaderBytes(const CCaptureFileData& data);
QByteArray CaptureFileSectionBytes(const CCaptureFileData& data);

/// The whole file in memory (samples from data.anSamples, or from the source).
QByteArray CaptureFileBytes(const CCaptureFileData& data, ICaptureSampleSource* pSource = nullptr);

/// Writes the file: into a temporary file in the same folder, renamed over
/// strPath only when every byte was written. Samples come from pSource (or
/// from data.anSamples when it is null). On failure returns false with the
/// message in strError and leaves any file at strPath as it was.
bool WriteCaptureFileData(const QString& strPath, const CCaptureFileData& data, ICaptureSampleSource* pSource,
                          QString& strError);

/// The name part of a path (after the last '/' or '\\').
QString FileNamePart(const QString& strPath);
/// The extension of the path's file name, lower-cased, without the dot
/// (empty when the name has no dot).
QString FileExtension(const QString& strPath);
/// The path without the extension of its file name.
QString PathWithoutExtension(const QString& strPath);
/// What Open proposes for the current path: the file itself when the open
/// dialog lists it (a capture file), else a capture file of the same name
/// beside it, else its folder. After a text export the current path is the
/// .csv, which the dialog would preselect while it lists capture files only.
QString OpenProposal(const QString& strPath);
