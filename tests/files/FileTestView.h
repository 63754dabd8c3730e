/*
 * Exposes one object as every piece of state the capture file code reaches through
 * ICaptureFileView. CFileTestView inherits each state struct, and each File accessor returns
 * *this, so whatever a loader writes through the interface can be read back from the same object's
 * members. The two label accessors pack the visibility flag and text of the view's own labels into
 * a CFileLabelRef. CRecordingApplySink answers the loader's apply calls by keeping what it was
 * given. CFileBuilder appends fields to a CByteWriter until Bytes() copies them out as a
 * QByteArray to feed a loader.
 */
#pragma once
// A stand-in for the view in the file tests: the same state structs the view
// inherits, with a small store, giving the loader its state as the view does,
// and a sink that records what the loader asks.
#include "acquisition/CaptureState.h"
#include "files/ByteStream.h"
#include "files/CaptureFileApply.h"
#include "files/CaptureFileState.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorDefaults.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"

#include <QByteArray>

#include <memory>
#include <vector>

struct CFileTestView : CCaptureState,
                       CSensorChannelState,
                       CSensorSetupState,
                       CViewSettingsState,
                       CCaptureFileState,
                       CGraphState,
                       CAnalysisState,
                       ICaptureFileView {
    explicit CFileTestView(int nCapacity = 4096) : CCaptureState(nCapacity) {}
    CCaptureState& FileCaptureState() override { return *this; }
    CSensorChannelState& FileSensorChannels() override { return *this; }
    CSensorSetupState& FileSensorSetup() override { return *this; }
    CViewSettingsState& FileViewSettings() override { return *this; }
    CCaptureFileState& FileState() override { return *this; }
    CGraphState& FileGraphState() override { return *this; }
    CAnalysisState& FileAnalysisState() override { return *this; }
    // Both label accessors build a CFileLabelRef from the matching label's m_bVisible and
    // m_strText, in that order.
    CFileLabelRef FileCursorLabel() override { return {m_labelCursor.m_bVisible, m_labelCursor.m_strText}; }
    CFileLabelRef FileResultLabel() override { return {m_labelResult.m_bVisible, m_labelResult.m_strText}; }
    /// The measurement read-out and the analysis result labels, as the view's
    /// CursorLabel() and ResultLabel() give its graph labels.
    CFileLabel& CursorLabel() { return m_labelCursor; }
    CFileLabel& ResultLabel() { return m_labelResult; }
    CFileLabel m_labelCursor;
    CFileLabel m_labelResult;
};

class CRecordingApplySink : public ICaptureFileApplySink {
public:
    // Only sensor code 581 answers true; every other code, 0 included, counts as not 16-bit.
    bool Is16BitSensor(int nCode) override { return nCode == 581; }
    // Keeps the last code per channel and ignores the flag; ch must lie in 0..CHANNEL_COUNT-1,
    // since std::array's operator[] does no bounds check.
    void SetDecoderChannelSensor(int ch, int nCode, bool) override { m_anDecoderCode[ch] = nCode; }
    // Every call appends its channel but overwrites the range, so after calls for channels 0 and 2
    // the vector holds {0, 2} and m_adAxis only the second range.
    void SetChannelYAxisRange(int ch, double dMin, double dMax) override {
        m_anAxisChannel.push_back(ch);
        m_adAxis = {dMin, dMax};
    }
    void SetOwnDataPlotted(bool b) override { m_bOwnPlotted = b; }
    void ResetOwnDataTable() override { ++m_nOwnResets; }
    void HideChannelTitles() override { ++m_nTitlesHidden; }

    std::array<int, CHANNEL_COUNT> m_anDecoderCode{};
    std::vector<int> m_anAxisChannel;
    std::array<double, 2> m_adAxis{};
    bool m_bOwnPlotted = false;
    int m_nOwnResets = 0;
    int m_nTitlesHidden = 0;
};

/// Little-endian building blocks for files written by hand in the tests.
class CFileBuilder {
public:
    // Writes the text through Ascii and adds no length of its own, unlike Wide and Narrow.
    CFileBuilder& Raw(const char* psz) {
        m_w.Ascii(psz);
        return *this;
    }
    // The cast keeps the low 8 bits, so U8(300) writes 44.
    CFileBuilder& U8(int v) {
        m_w.U8(static_cast<std::uint8_t>(v));
        return *this;
    }
    CFileBuilder& I16(int v) {
        m_w.I16(static_cast<std::int16_t>(v));
        return *this;
    }
    CFileBuilder& I32(int v) {
        m_w.I32(v);
        return *this;
    }
    CFileBuilder& F32(float v) {
        m_w.F32(v);
        return *this;
    }
    CFileBuilder& F64(double v) {
        m_w.F64(v);
        return *this;
    }
    // The count is QString::size, in UTF-16 code units, so Wide("ab") writes 2 as an I32 before
    // the text.
    CFileBuilder& Wide(const QString& s) {
        m_w.I32(static_cast<int>(s.size()));
        m_w.Utf16(s);
        return *this;
    }
    CFileBuilder& Narrow(const QByteArray& b) {
        m_w.I32(static_cast<int>(b.size()));
        m_w.Bytes(b);
        return *this;
    }
    QByteArray Bytes() const {
        return QByteArray(reinterpret_cast<const char*>(m_w.Buffer().data()),
                          static_cast<qsizetype>(m_w.Size()));
    }

private:
    CByteWriter m_w;
};
