/*
 * Drives a second X client for keymap tests: it opens its own display connection, maps a small
 * window that listens for key presses and releases, and injects real key events through XTEST.
 * Every method except the static probe and the destructor uses display_ as it is, so callers check
 * ok() first. Each request ends with XSync, so its effect has reached the server before the test
 * goes on.
 */
#include "tests/keymap/XClient.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Casts the opaque handle kept in the header back to the Xlib type.
Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// Maps each Key to the keysym that tap and send turn into a keycode with the server's current
// keymap.
KeySym symOf(XClient::Key key) {
    switch (key) {
    case XClient::A:
        return XK_a;
    case XClient::B:
        return XK_b;
    case XClient::C:
        return XK_c;
    case XClient::V:
        return XK_v;
    case XClient::LeftControl:
        return XK_Control_L;
    case XClient::Z:
        return XK_z;
    case XClient::LeftShift:
        return XK_Shift_L;
    case XClient::RightShift:
        return XK_Shift_R;
    case XClient::KeypadEnter:
        return XK_KP_Enter;
    case XClient::VolumeMute:
        return XF86XK_AudioMute;
    }
    // Reached only for a value outside the enum; it falls back to the a key.
    return XK_a;
}

} // namespace

// Uses a throwaway connection to the display named by the environment, so it can be called before
// any XClient exists.
bool XClient::serverWithXTest() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool ok = XTestQueryExtension(display, &event, &error, &major, &minor);
    XCloseDisplay(display);
    return ok;
}

XClient::XClient() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    Display* d = dpy(display_);
    const int screen = DefaultScreen(d);
    // A 200 by 100 window on the default screen's root; it must be mapped before it can take focus
    // or a grab.
    window_ = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(d, window_, KeyPressMask | KeyReleaseMask);
    XMapWindow(d, window_);
    XSync(d, False);
}

XClient::~XClient() {
    if (display_) XCloseDisplay(dpy(display_));
}

void XClient::takeFocus() {
    XSetInputFocus(dpy(display_), window_, RevertToParent, CurrentTime);
    XSync(dpy(display_), False);
}

// Events are reported to window_ itself, and the result is false when the server refuses, for
// example because another client already holds the keyboard or the window is not viewable.
bool XClient::grabKeyboard() {
    const int status =
        XGrabKeyboard(dpy(display_), window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(dpy(display_), False);
    return status == GrabSuccess;
}

void XClient::ungrabKeyboard() {
    XUngrabKeyboard(dpy(display_), CurrentTime);
    XSync(dpy(display_), False);
}

// presses_ accumulates across calls: XSync first makes the server deliver everything sent so far,
// then the queue is drained and only KeyPress events are counted, releases being discarded.
int XClient::keyPresses() {
    Display* d = dpy(display_);
    XSync(d, False);
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == KeyPress) ++presses_;
    }
    return presses_;
}

// The final XSync makes sure the server has handled both events before a later keyPresses call
// looks for them.
void XClient::tap(Key key) {
    Display* d = dpy(display_);
    const KeyCode code = XKeysymToKeycode(d, symOf(key));
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

void XClient::send(Key key, bool press) {
    Display* d = dpy(display_);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, symOf(key)), press ? True : False, CurrentTime);
    XSync(d, False);
}

// Delay and interval are milliseconds and must not be negative, since they are cast to unsigned;
// switching auto-repeat off leaves the rate as it was.
void XClient::setAutoRepeat(bool on, int delayMs, int intervalMs) {
    Display* d = dpy(display_);
    if (on) {
        XAutoRepeatOn(d);
        XkbSetAutoRepeatRate(d, XkbUseCoreKbd, static_cast<unsigned>(delayMs),
                             static_cast<unsigned>(intervalMs));
    } else {
        XAutoRepeatOff(d);
    }
    XSync(d, False);
}
