/* The cursor the X server shows now, as one line that changes when the
 * cursor's shape changes.
 *
 * A program shows that it is busy by the cursor over its window (a long load
 * sets the busy cursor on the view and takes it away at the end). With the
 * pointer parked over the window, the shape the server shows is read with
 * the XFIXES extension, without grabbing the server.
 *
 *   cursor_image
 * Prints "WIDTHxHEIGHT+XHOT+YHOT HASH" (HASH: FNV-1a of the ARGB pixels) and
 * exits 0, or exits 1 when the cursor cannot be read. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <stdio.h>

int main(void) {
    Display* pDisplay = XOpenDisplay(NULL);
    if (!pDisplay) {
        fprintf(stderr, "cursor_image: no X display\n");
        return 1;
    }
    int nEvent = 0, nError = 0;
    if (!XFixesQueryExtension(pDisplay, &nEvent, &nError)) {
        fprintf(stderr, "cursor_image: no XFIXES extension\n");
        XCloseDisplay(pDisplay);
        return 1;
    }
    XFixesCursorImage* pImage = XFixesGetCursorImage(pDisplay);
    if (!pImage) {
        XCloseDisplay(pDisplay);
        return 1;
    }
    unsigned long long nHash = 1469598103934665603ULL;
    const unsigned long nPixels = (unsigned long)pImage->width * pImage->height;
    for (unsigned long i = 0; i < nPixels; ++i) {
        /* The pixels come as longs holding 32-bit ARGB values. */
        const unsigned long nArgb = pImage->pixels[i] & 0xFFFFFFFFUL;
        for (int b = 0; b < 4; ++b) {
            nHash ^= (nArgb >> (8 * b)) & 0xFF;
            nHash *= 1099511628211ULL;
        }
    }
    printf("%ux%u+%u+%u %016llx\n", pImage->width, pImage->height, pImage->xhot, pImage->yhot, nHash);
    XFree(pImage);
    XCloseDisplay(pDisplay);
    return 0;
}
