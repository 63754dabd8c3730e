/* The pixels of a window, or of a rectangle of it, read from the X server
 * without grabbing it.
 *
 * ImageMagick's import grabs the server while it reads a window, and under a
 * load that may last 100 ms and more: every other client waits meanwhile,
 * the program being measured among them (its paint waits for the server's
 * answer). A stall measurement that polls the window with import measures
 * import's grab; this tool reads the same pixels with one XGetImage.
 *
 *   window_pixels WINDOW [X Y WIDTH HEIGHT]
 *     writes the pixels as 8-bit RGB, row by row, to standard output
 *   window_pixels --count RRGGBB[,RRGGBB...] WINDOW [X Y WIDTH HEIGHT]
 *     prints how many pixels have one of the colours
 * The rectangle is cut to the window. Exits 1 when the window cannot be read. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int g_bFailed = 0;

static int OnXError(Display* pDisplay, XErrorEvent* pEvent) {
    (void)pDisplay;
    (void)pEvent;
    g_bFailed = 1;
    return 0;
}

/* The 0..255 value of a pixel's channel under a visual's mask. */
static unsigned Channel(unsigned long nPixel, unsigned long nMask) {
    if (!nMask) return 0;
    int nShift = 0;
    while (!((nMask >> nShift) & 1)) ++nShift;
    const unsigned long nMax = nMask >> nShift;
    return (unsigned)(((nPixel & nMask) >> nShift) * 255 / nMax);
}

int main(int argc, char** argv) {
    int a = 1;
    unsigned long anColour[16];
    int nColours = -1;
    if (argc > 2 && strcmp(argv[1], "--count") == 0) {
        nColours = 0;
        for (char* p = strtok(argv[2], ","); p && nColours < 16; p = strtok(NULL, ","))
            anColour[nColours++] = strtoul(p, NULL, 16);
        a = 3;
    }
    if (argc != a + 1 && argc != a + 5) {
        fprintf(stderr, "usage: window_pixels [--count RRGGBB[,RRGGBB...]] WINDOW [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    Display* pDisplay = XOpenDisplay(NULL);
    if (!pDisplay) {
        fprintf(stderr, "window_pixels: no X display\n");
        return 1;
    }
    XSetErrorHandler(OnXError);
    const Window w = (Window)strtoul(argv[a], NULL, 0);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(pDisplay, w, &attr) || g_bFailed) return 1;
    int x = 0, y = 0, cx = attr.width, cy = attr.height;
    if (argc == a + 5) {
        x = atoi(argv[a + 1]);
        y = atoi(argv[a + 2]);
        cx = atoi(argv[a + 3]);
        cy = atoi(argv[a + 4]);
    }
    if (x < 0) cx += x, x = 0;
    if (y < 0) cy += y, y = 0;
    if (x + cx > attr.width) cx = attr.width - x;
    if (y + cy > attr.height) cy = attr.height - y;
    if (cx <= 0 || cy <= 0) return 1;
    XImage* pImage = XGetImage(pDisplay, w, x, y, (unsigned)cx, (unsigned)cy, AllPlanes, ZPixmap);
    XSync(pDisplay, False);
    if (!pImage || g_bFailed) return 1;
    const unsigned long nRed = attr.visual->red_mask, nGreen = attr.visual->green_mask, nBlue = attr.visual->blue_mask;
    long nCount = 0;
    unsigned char* pRow = malloc((size_t)cx * 3);
    for (int j = 0; j < cy; ++j) {
        for (int i = 0; i < cx; ++i) {
            const unsigned long nPixel = XGetPixel(pImage, i, j);
            const unsigned r = Channel(nPixel, nRed), g = Channel(nPixel, nGreen), b = Channel(nPixel, nBlue);
            if (nColours < 0) {
                pRow[3 * i] = (unsigned char)r;
                pRow[3 * i + 1] = (unsigned char)g;
                pRow[3 * i + 2] = (unsigned char)b;
                continue;
            }
            const unsigned long nRgb = ((unsigned long)r << 16) | ((unsigned long)g << 8) | b;
            for (int k = 0; k < nColours; ++k)
                if (nRgb == anColour[k]) {
                    ++nCount;
                    break;
                }
        }
        if (nColours < 0) fwrite(pRow, 3, (size_t)cx, stdout);
    }
    if (nColours >= 0) printf("%ld\n", nCount);
    free(pRow);
    XDestroyImage(pImage);
    XCloseDisplay(pDisplay);
    return 0;
}
