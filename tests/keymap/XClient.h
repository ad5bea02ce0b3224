#pragma once

// Another program on the X display: its own connection and a window that counts the keys it is given,
// and the XTEST extension to type real keys. Kept apart from the tests so X11's macros stay out of them.
class XClient {
public:
    enum Key { A, B, C, V, Z, LeftShift, RightShift, LeftControl, KeypadEnter, VolumeMute };

    // Whether an X server with the XTEST extension can be reached.
    static bool serverWithXTest();

    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const { return display_ != nullptr; }
    void takeFocus();
    bool grabKeyboard();
    void ungrabKeyboard();
    // Key presses that reached this client's window so far.
    int keyPresses();
    // A press and a release, as a keyboard sends them.
    void tap(Key key);
    // One press or one release, sent at once.
    void send(Key key, bool press);
    // The server's auto-repeat of held keys: on with the given delay and interval, or off.
    void setAutoRepeat(bool on, int delayMs = 200, int intervalMs = 30);

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    int presses_ = 0;
};
