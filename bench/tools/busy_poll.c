/* Watches one thread of a process and prints how long it stayed busy without
 * a break, and when its work ended. Busy: running or waiting to run (the
 * first two fields of /proc/PID/task/TID/schedstat), polled every ms.
 *
 *   busy_poll PID TID QUIET_MS MAX_MS
 *
 * Starts at once; ends after QUIET_MS without a busy ms (once the thread has
 * been busy) or after MAX_MS. Prints "longest_ms end_ms busy_ms": the longest
 * run of busy ms, the time of the last busy ms from the start, and the total
 * busy time. A ms counts as busy when the thread ran or waited to run for
 * at least 0.9 of it; the work ends with the last ms busy for half of it. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static int read_busy(const char *path, long long *busy) {
    FILE *f = fopen(path, "r");
    long long run = 0, wait = 0;
    if (!f) return 0;
    int n = fscanf(f, "%lld %lld", &run, &wait);
    fclose(f);
    if (n != 2) return 0;
    *busy = run + wait;
    return 1;
}

int main(int argc, char **argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: busy_poll PID TID QUIET_MS MAX_MS\n");
        return 2;
    }
    char path[128];
    snprintf(path, sizeof path, "/proc/%s/task/%s/schedstat", argv[1], argv[2]);
    const long long quiet = atoll(argv[3]) * 1000000LL, max = atoll(argv[4]) * 1000000LL;
    long long t0 = now_ns(), tPrev = t0, bPrev = 0, run = 0, longest = 0, lastBusy = -1, busyTotal = 0;
    if (!read_busy(path, &bPrev)) return 1;
    long long runStart = 0;
    for (;;) {
        struct timespec d = {0, 1000000};
        nanosleep(&d, NULL);
        long long t = now_ns(), b;
        if (!read_busy(path, &b)) break;
        const long long dt = t - tPrev, db = b - bPrev;
        busyTotal += db;
        if (db >= dt * 9 / 10) {
            if (run == 0) runStart = tPrev;
            run = t - runStart;
            if (run > longest) longest = run;
            lastBusy = t - t0;
        } else {
            run = 0;
            if (db > dt / 2) lastBusy = t - t0;
        }
        tPrev = t;
        bPrev = b;
        if (t - t0 > max) break;
        if (lastBusy >= 0 && (t - t0) - lastBusy > quiet) break;
    }
    printf("%.1f %.1f %.1f\n", longest / 1e6, lastBusy / 1e6, busyTotal / 1e6);
    return 0;
}
