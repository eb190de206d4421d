/* Times keys typed into a window of the X display, as a user types them: each key is sent with
 * XTest (pressed and released) and timed until the first damage event of the window after it,
 * the moment the program's new picture reached the display server. Damage of a few pixels in
 * width (a caret's blink) is not taken for the key's paint. Between keys it waits until the
 * window has been still for a while, so that each key meets an idle program.
 *
 *   key_damage WINDOW ROUNDS RUN [KEY...]
 *
 * Each round types RUN times each KEY in turn (X key names; default "x" and "BackSpace": as many
 * characters typed as taken away). Prints one time in milliseconds a line; a key not painted
 * within two seconds prints "missed". Built by bench/keys-running.sh. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

/* Waits for the next damage event of the window wider than a caret until the deadline; returns
 * its time, or a negative number when none came. */
static double NextPaint(Display* pDisplay, int nDamageEvent, double dDeadline)
{
    for (;;)
    {
        while (XPending(pDisplay))
        {
            XEvent event;
            XNextEvent(pDisplay, &event);
            if (event.type == nDamageEvent + XDamageNotify)
            {
                const XDamageNotifyEvent* pDamage = (const XDamageNotifyEvent*)&event;
                if (pDamage->area.width > 4 && pDamage->area.height > 4)
                    return Now();
            }
        }
        const double dLeft = dDeadline - Now();
        if (dLeft <= 0)
            return -1;
        struct pollfd fd = {ConnectionNumber(pDisplay), POLLIN, 0};
        poll(&fd, 1, (int)dLeft + 1);
    }
}

/* Reads events until the window has shown no damage for nQuietMs. */
static void WaitStill(Display* pDisplay, int nDamageEvent, int nQuietMs)
{
    while (NextPaint(pDisplay, nDamageEvent, Now() + nQuietMs) >= 0)
        ;
}

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        fprintf(stderr, "usage: key_damage WINDOW ROUNDS RUN [KEY...]\n");
        return 2;
    }
    Display* pDisplay = XOpenDisplay(NULL);
    if (!pDisplay)
    {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int nDamageEvent = 0;
    int nDamageError = 0;
    int nMajor = 0;
    int nMinor = 0;
    int nXTest = 0;
    if (!XDamageQueryExtension(pDisplay, &nDamageEvent, &nDamageError) ||
        !XTestQueryExtension(pDisplay, &nXTest, &nXTest, &nMajor, &nMinor))
    {
        fprintf(stderr, "the display has no DAMAGE or XTEST extension\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const int nRounds = atoi(argv[2]);
    const int nRun = atoi(argv[3]);
    const char* aDefault[] = {"x", "BackSpace"};
    const char** apKeys = argc > 4 ? (const char**)argv + 4 : aDefault;
    const int nKeys = argc > 4 ? argc - 4 : 2;

    XDamageCreate(pDisplay, window, XDamageReportRawRectangles);
    XSync(pDisplay, False);
    WaitStill(pDisplay, nDamageEvent, 300);
    for (int nRound = 0; nRound < nRounds; ++nRound)
        for (int k = 0; k < nKeys; ++k)
        {
            const KeyCode code = XKeysymToKeycode(pDisplay, XStringToKeysym(apKeys[k]));
            if (!code)
            {
                fprintf(stderr, "no key %s\n", apKeys[k]);
                return 1;
            }
            for (int i = 0; i < nRun; ++i)
            {
                const double dStart = Now();
                XTestFakeKeyEvent(pDisplay, code, True, CurrentTime);
                XTestFakeKeyEvent(pDisplay, code, False, CurrentTime);
                XFlush(pDisplay);
                const double dPaint = NextPaint(pDisplay, nDamageEvent, dStart + 2000);
                if (dPaint < 0)
                    printf("missed\n");
                else
                    printf("%.3f\n", dPaint - dStart);
                fflush(stdout);
                WaitStill(pDisplay, nDamageEvent, 40);
            }
        }
    XCloseDisplay(pDisplay);
    return 0;
}
