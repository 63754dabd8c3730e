/* How long a program's GUI thread stalls: the longest continuous stretch in
 * which its main thread (thread id = process id) is busy instead of waiting
 * in its event loop.
 *
 * Every millisecond (absolute clock ticks, CLOCK_MONOTONIC) the tool samples
 * the thread. It is busy when /proc/PID/task/PID/stat shows it running or
 * ready to run (R: a thread kept off the CPU by the machine's load stalls the
 * window just the same) or in an uninterruptible wait (D: a disk read), or
 * when it sleeps (S) in a system call other than the event loop's wait
 * (poll, ppoll, select, pselect6, epoll_wait, epoll_pwait; read from
 * /proc/PID/task/PID/syscall): waiting for its own worker threads keeps the
 * window from answering too. The interval before a busy sample counts as
 * busy; a stall is a run of busy intervals, its length their wall time.
 * /proc/PID/task/PID/schedstat (nanoseconds run and waited for a CPU) is
 * read at each sample too, for the CPU the thread used in all; it is not
 * used for the stall itself because the kernel adds a running thread's time
 * to it only at its scheduler ticks (every 4 ms at HZ=250), not continuously.
 *
 *   gui_stall PID MAX_MS
 * Measures until SIGTERM or SIGINT arrives, MAX_MS pass or the program ends,
 * then prints one line:
 *   stall MS at MS busy MS last MS cpu MS
 * the longest stall and when it ended, the busy time in all, the end of the
 * last busy interval (milliseconds from the start) and the CPU time (run plus run-queue wait)
 * of the thread over the measurement. "nosyscall" is appended when the
 * system-call file could not be read (a sleep then never counts as busy).
 *
 *   gui_stall --waiting PID
 * Exits 0 when the thread sleeps in its event loop's wait now, 1 when it is
 * busy (as above), 2 when it cannot be read. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>

static volatile sig_atomic_t g_bStop = 0;

static void OnSignal(int n) {
    (void)n;
    g_bStop = 1;
}

static long long NowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* Run plus run-queue nanoseconds; -1 when the thread is gone. */
static long long ReadSchedstat(const char* pszPath) {
    FILE* fp = fopen(pszPath, "r");
    long long nRun = 0, nWait = 0;
    if (!fp) return -1;
    const int n = fscanf(fp, "%lld %lld", &nRun, &nWait);
    fclose(fp);
    return n == 2 ? nRun + nWait : -1;
}

/* The thread's state letter (R, S, D, ...); 0 when the thread is gone. */
static char ReadState(const char* pszPath) {
    char sz[512];
    FILE* fp = fopen(pszPath, "r");
    if (!fp) return 0;
    const size_t n = fread(sz, 1, sizeof sz - 1, fp);
    fclose(fp);
    sz[n] = 0;
    const char* p = strrchr(sz, ')');
    return p && p[1] == ' ' ? p[2] : 0;
}

/* 1: blocked outside the event loop's wait; 0: running or in the wait;
 * -1: unreadable. */
static int BlockedElsewhere(const char* pszPath) {
    FILE* fp = fopen(pszPath, "r");
    char sz[64] = "";
    if (!fp) return -1;
    const int n = fscanf(fp, "%63s", sz);
    fclose(fp);
    if (n != 1) return -1;
    if (strcmp(sz, "running") == 0) return 0;
    const long nCall = strtol(sz, NULL, 10);
    if (nCall < 0) return 0;
    switch (nCall) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait:
        return 0;
    default:
        return 1;
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: gui_stall PID MAX_MS | gui_stall --waiting PID\n");
        return 2;
    }
    char szSched[64], szCall[64], szStat[64];
    if (strcmp(argv[1], "--waiting") == 0) {
        snprintf(szStat, sizeof szStat, "/proc/%s/task/%s/stat", argv[2], argv[2]);
        snprintf(szCall, sizeof szCall, "/proc/%s/task/%s/syscall", argv[2], argv[2]);
        const char cState = ReadState(szStat);
        if (!cState) return 2;
        if (cState != 'S') return 1;
        const int b = BlockedElsewhere(szCall);
        return b < 0 ? 2 : b;
    }
    snprintf(szStat, sizeof szStat, "/proc/%s/task/%s/stat", argv[1], argv[1]);
    snprintf(szSched, sizeof szSched, "/proc/%s/task/%s/schedstat", argv[1], argv[1]);
    snprintf(szCall, sizeof szCall, "/proc/%s/task/%s/syscall", argv[1], argv[1]);
    const long long nMax = atoll(argv[2]) * 1000000LL;
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);

    const long long nFirst = ReadSchedstat(szSched);
    long long nCpu = nFirst;
    if (nFirst < 0) {
        fprintf(stderr, "gui_stall: cannot read %s\n", szSched);
        return 1;
    }
    int bCallsRead = BlockedElsewhere(szCall) >= 0;
    const long long nStart = NowNs();
    long long nPrevT = nStart, nStretch = 0, nLongest = 0, nLongestEnd = 0, nBusy = 0, nLast = 0;
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!g_bStop) {
        next.tv_nsec += 1000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
        const long long nNow = NowNs();
        const char cState = ReadState(szStat);
        const long long nCur = ReadSchedstat(szSched);
        if (!cState || nCur < 0) break;
        nCpu = nCur;
        const long long nWall = nNow - nPrevT;
        int bBusy = cState == 'R' || cState == 'D';
        if (!bBusy && cState == 'S' && bCallsRead) {
            const int b = BlockedElsewhere(szCall);
            if (b < 0)
                bCallsRead = 0;
            else
                bBusy = b;
        }
        if (bBusy) {
            nStretch += nWall;
            nBusy += nWall;
            nLast = nNow - nStart;
            if (nStretch > nLongest) {
                nLongest = nStretch;
                nLongestEnd = nNow - nStart;
            }
        } else {
            nStretch = 0;
        }
        nPrevT = nNow;
        if (nNow - nStart >= nMax) break;
    }
    printf("stall %.1f at %.1f busy %.1f last %.1f cpu %.1f%s\n", nLongest / 1e6, nLongestEnd / 1e6, nBusy / 1e6,
           nLast / 1e6,
           (nCpu - nFirst) / 1e6, bCallsRead ? "" : " nosyscall");
    return 0;
}
