/*
 * Reads a capture file, checks it and stores its samples off the GUI thread, and posts each pass's
 * result back through m_fnPost. Start runs one worker at a time and hands its fnDone to the GUI
 * thread, where the worker is joined first. A generation counter, shared with every posted
 * closure, makes results and progress from a cancelled pass go unused. m_bStop ends a fill between
 * steps. When no thread can be started, Read and Fill run the pass on the calling thread.
 * CStoreIdleQueue holds waiting work until the store is free.
 */
#include "files/CaptureFileLongLoad.h"

#include "files/CaptureFileApply.h"
#include "files/CaptureFileLoad.h"
#include "graph/RangeEnvelope.h"

#include <QFileInfo>

#include <system_error>

namespace CaptureFile {

CCheckedFile ReadCheckedFile(const QString& strPath, bool bVqd, int nCapacity, const CSensorCatalogue& catalogue) {
    CCheckedFile r;
    auto pData = std::make_unique<CCaptureFileData>();
    // A failed read returns with pData null and the reader's message in strError.
    if (!ReadCaptureFileData(strPath, bVqd, nCapacity, *pData, r.strError)) return r;
    // The data is handed over only when the sensor check gives no message; otherwise it is
    // dropped.
    r.strError = CheckFileSensors(catalogue, *pData, strPath);
    if (r.strError.isEmpty()) r.pData = std::move(pData);
    return r;
}

bool IsLongLoad(const QString& strPath) {
    const QFileInfo info(strPath);
    return info.isFile() && info.size() >= LONG_LOAD_BYTES;
}

void CStoreIdleQueue::Run(const std::function<bool()>& fnBusy) {
    // Waiters run from a local list. Any that a waiter adds go to m_afn, and the unrun ones are
    // inserted ahead of them once fnBusy holds.
    auto afn = std::move(m_afn);
    m_afn.clear();
    for (std::size_t i = 0; i < afn.size(); ++i) {
        if (fnBusy()) {
            m_afn.insert(m_afn.begin(), std::make_move_iterator(afn.begin() + i), std::make_move_iterator(afn.end()));
            return;
        }
        afn[i]();
    }
}

bool CLongLoad::Start(std::function<void()> fnWork, std::function<void()> fnDone) {
    // Cancelling first joins any running pass, so only one worker exists at a time.
    Cancel();
    const unsigned nGeneration = ++*m_pGeneration;
    try {
        // The thread's start orders everything written before it; the post
        // of its end orders its writes before the GUI thread reads them.
        m_worker = std::thread([this, fnWork = std::move(fnWork), fnDone = std::move(fnDone), nGeneration,
                                pGeneration = m_pGeneration]() mutable {
            fnWork();
            m_fnPost([this, fnDone = std::move(fnDone), nGeneration, pGeneration] {
                // Cancelled meanwhile (the window closed, joining the worker).
                if (*pGeneration != nGeneration || !m_worker.joinable()) return;
                m_worker.join();
                fnDone();
            });
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CLongLoad::Cancel() {
    // The generation is bumped before the join, so whatever the old worker posts is dropped.
    ++*m_pGeneration;
    m_bStop = true;
    if (m_worker.joinable()) m_worker.join();
    // The flag is cleared after the join so that the next fill is not stopped at once.
    m_bStop = false;
}

void CLongLoad::Read(const QString& strPath, bool bVqd, int nCapacity, const CSensorCatalogue& catalogue,
                     std::function<void(CCheckedFile)> fnChecked) {
    auto pResult = std::make_shared<CCheckedFile>();
    auto fnWork = [pResult, strPath, bVqd, nCapacity, &catalogue] {
        *pResult = ReadCheckedFile(strPath, bVqd, nCapacity, catalogue);
    };
    auto fnDone = [pResult, fnChecked = std::move(fnChecked)] { fnChecked(std::move(*pResult)); };
    // There is no worker, so both parts run here.
    if (Start(fnWork, fnDone)) return;
    fnWork();
    fnDone();
}

void CLongLoad::Progress(long long nDone, long long nTotal) {
    // For example, 131072 of 262144 gives 50. A total of zero shows 100.
    const int nPercent = nTotal > 0 ? static_cast<int>(nDone * 100 / nTotal) : 100;
    if (nPercent <= m_nShownPercent) return;
    m_nShownPercent = nPercent;
    const unsigned nGeneration = *m_pGeneration;
    // The generation is read on the worker and compared on the GUI thread when the post runs.
    m_fnPost([fn = m_fnProgress, nPercent, nGeneration, pGeneration = m_pGeneration] {
        if (*pGeneration == nGeneration && fn) fn(nPercent);
    });
}

void CLongLoad::Fill(const CCaptureFileData& d, CCaptureState& cap,
                     std::array<CRangeEnvelope, CHANNEL_COUNT>* pEnvelopes, int nTotal,
                     std::function<void(int)> fnProgress, std::function<void(bool)> fnFilled) {
    constexpr long long STEP_SAMPLES = 1 << 18;
    m_fnProgress = std::move(fnProgress);
    m_nShownPercent = 0;
    auto pComplete = std::make_shared<bool>(true);
    auto fnWork = [this, &d, &cap, pEnvelopes, nTotal, pComplete] {
        CStoreFill fill(d, cap);
        // An envelope costs about what storing its channel does: both count.
        long long nEnvelopeSteps = 0;
        if (pEnvelopes)
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
                nEnvelopeSteps += d.HasSamples(ch) ? nTotal : 0;
        // Taking at least 1 keeps Progress from dividing by zero.
        const long long nWork = std::max<long long>(1, fill.Total() + nEnvelopeSteps);
        // A cancelled load stops between steps; what it leaves is not used.
        bool bDone = false;
        while (!bDone && !m_bStop) {
            bDone = fill.Step(STEP_SAMPLES);
            Progress(fill.Stored(), nWork);
        }
        // Envelope progress continues from the fill's whole total.
        long long nDone = fill.Total();
        if (pEnvelopes)
            for (int ch = 0; ch < CHANNEL_COUNT && !m_bStop; ++ch) {
                if (!d.HasSamples(ch)) continue;
                (*pEnvelopes)[ch].Build(cap.m_aSampleStore.Channel(ch), nTotal);
                nDone += nTotal;
                Progress(nDone, nWork);
            }
        *pComplete = fill.Complete();
    };
    auto fnDone = [pComplete, fnFilled = std::move(fnFilled)] { fnFilled(*pComplete); };
    if (Start(fnWork, fnDone)) return;
    fnWork();
    fnDone();
}

} // namespace CaptureFile
