/* Starts a program and prints the milliseconds until the X server maps its
 * first top-level window, then ends it (SIGTERM). Without a window manager a
 * top-level window is a child of the root window, so its MapNotify reaches a
 * client that selected SubstructureNotify there.
 *   first_map TIMEOUT_MS PROGRAM [ARGS...]
 * Prints "map MS" and exits 0, or "no window within TIMEOUT_MS ms" and exits 1. */
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: first_map TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double dTimeout = atof(argv[1]);
    Display* pDisplay = XOpenDisplay(NULL);
    if (!pDisplay) {
        fprintf(stderr, "first_map: cannot open the display\n");
        return 2;
    }
    XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureNotifyMask);
    XSync(pDisplay, False);
    const double dStart = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int nResult = 1;
    const int fd = ConnectionNumber(pDisplay);
    for (;;) {
        while (XPending(pDisplay)) {
            XEvent ev;
            XNextEvent(pDisplay, &ev);
            if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(pDisplay)) {
                printf("map %.1f\n", NowMs() - dStart);
                nResult = 0;
                goto done;
            }
        }
        const double dLeft = dTimeout - (NowMs() - dStart);
        if (dLeft <= 0) break;
        struct pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, (int)dLeft + 1);
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            printf("the program ended before it showed a window\n");
            XCloseDisplay(pDisplay);
            return 1;
        }
    }
    printf("no window within %.0f ms\n", dTimeout);
done:
    fflush(stdout);
    kill(pid, SIGTERM);
    {
        int status;
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(20000);
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    XCloseDisplay(pDisplay);
    return nResult;
}
