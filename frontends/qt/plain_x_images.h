#pragma once
// Asks Qt's X11 backend to send the window's pixels over the X connection instead of
// through shared memory, for as long as the program starts up.
//
// With shared memory, Qt makes a round trip to the X server before it paints again over
// pixels it sent before (so that the server has finished reading them), and the reply is
// read on Qt's X event thread, which then wakes the UI thread. The face repaints a few
// small segments at the same places several times a second: that round trip woke both
// threads once more on every repaint, where sending those few kilobytes in the request
// costs nothing extra. The backend reads the setting when the application connects to
// the display, so it is needed only around the application's construction; removing it
// afterwards keeps it from programs started from here (the documents' viewer). A
// QT_XCB_NO_MITSHM the user set is left as it is.

#include <QByteArray>
#include <QtGlobal>

namespace qt {

class PlainXImages {
public:
    PlainXImages() : ours_(!qEnvironmentVariableIsSet(kName))
    {
        if (ours_)
            qputenv(kName, "1");
    }
    ~PlainXImages() { done(); }
    PlainXImages(const PlainXImages&) = delete;
    PlainXImages& operator=(const PlainXImages&) = delete;

    // Call once the QApplication exists.
    void done()
    {
        if (ours_)
            qunsetenv(kName);
        ours_ = false;
    }

private:
    static constexpr const char* kName = "QT_XCB_NO_MITSHM";
    bool ours_;
};

} // namespace qt
