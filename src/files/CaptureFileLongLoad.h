#pragma once
// A long load off the GUI thread. The file is read and checked on a worker
// thread; once the view has been reset for it, its samples are stored and the
// channels' min/max envelopes built on a worker thread too. The GUI thread
// answers meanwhile and shows the progress; what a worker comes to is posted
// back to it, and the view applies the rest of the file there.
#include "files/CaptureFile.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CCaptureState;
class CRangeEnvelope;
class CSensorCatalogue;

namespace CaptureFile {

/// A file that has been read and checked, or why it was refused.
struct CCheckedFile {
    /// Null when the file was refused; strError says why.
    std::unique_ptr<CCaptureFileData> pData;
    QString strError;
};

/// Reads and checks a capture file as Open does before anything of the view
/// changes: the file whole, then the sensors it names against the catalogue.
/// The messages name strPath.
CCheckedFile ReadCheckedFile(const QString& strPath, bool bVqd, int nCapacity, const CSensorCatalogue& catalogue);

/// Files of at least this many bytes (about a million samples) are loaded
/// off the GUI thread; smaller ones are read, checked and stored at once.
constexpr qint64 LONG_LOAD_BYTES = 2LL << 20;
/// Whether the file at strPath is long enough for a load off the GUI thread.
bool IsLongLoad(const QString& strPath);

/// What waits for the store to be free (commands, drops and Opens given
/// during a long load or calculation), in the order given.
class CStoreIdleQueue {
public:
    void Add(std::function<void()> fn) { m_afn.push_back(std::move(fn)); }
    void Clear() { m_afn.clear(); }
    /// Runs what waits, in order. Once fnBusy() holds again (a waiter made
    /// the store busy: an Open, a long calculation), the rest wait for that,
    /// still in their order and ahead of later ones.
    void Run(const std::function<bool()>& fnBusy);

private:
    std::vector<std::function<void()>> m_afn;
};

/// The two worker passes of a long load, one at a time. Each hands its
/// result to the GUI thread through fnPost (a queued call); the worker has
/// been joined when the result is handed over.
class CLongLoad {
public:
    using FnPost = std::function<void(std::function<void()>)>;
    explicit CLongLoad(FnPost fnPost) : m_fnPost(std::move(fnPost)) {}
    ~CLongLoad() { Cancel(); }
    CLongLoad(const CLongLoad&) = delete;
    CLongLoad& operator=(const CLongLoad&) = delete;

    /// Reads and checks strPath on a worker thread (ReadCheckedFile); then
    /// fnChecked gets the result on the GUI thread. The catalogue must stay
    /// as it is until then.
    void Read(const QString& strPath, bool bVqd, int nCapacity, const CSensorCatalogue& catalogue,
              std::function<void(CCheckedFile)> fnChecked);
    /// Stores the checked file's samples into the store from step 0 (as
    /// CStoreFill does) on a worker thread. With aEnvelope given, the
    /// envelope of each channel the file fills is then built over nTotal
    /// steps. fnProgress gets the per cent done as it grows and fnFilled
    /// whether every sample could be read (CStoreFill::Complete), both on
    /// the GUI thread. The data, the state and the envelopes must stay until
    /// fnFilled has run, and nothing else may touch the store meanwhile.
    void Fill(const CCaptureFileData& d, CCaptureState& cap, std::array<CRangeEnvelope, CHANNEL_COUNT>* pEnvelopes,
              int nTotal, std::function<void(int)> fnProgress, std::function<void(bool)> fnFilled);
    /// A worker pass runs, or its result has not been handed over yet.
    bool Running() const { return m_worker.joinable(); }
    /// Waits for the worker and drops what it would hand over.
    void Cancel();

private:
    /// Starts fnWork on the worker; its result, fnDone, runs on the GUI
    /// thread after the join. False (and nothing started) when no thread
    /// could be had: the caller runs the pass itself.
    bool Start(std::function<void()> fnWork, std::function<void()> fnDone);
    /// Posts the per cent done when it grew (from the worker).
    void Progress(long long nDone, long long nTotal);
    FnPost m_fnPost;
    std::thread m_worker;
    /// Asks a fill to stop at its next step (Cancel).
    std::atomic<bool> m_bStop{false};
    /// Counts the passes, so that what a cancelled pass posted is dropped.
    std::shared_ptr<std::atomic<unsigned>> m_pGeneration = std::make_shared<std::atomic<unsigned>>(0);
    std::function<void(int)> m_fnProgress;
    int m_nShownPercent = -1;
};

} // namespace CaptureFile
