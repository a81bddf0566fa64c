/*
 * Makes sure a Qt application exists before drawing code relies on one, converts text between
 * CP1252 and QString by way of UTF-16, and reports the primary screen's size, resolution and
 * colour count.
 */
#include "platform/base/cp1252.h"
#include "platform/paint/paint_p.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace ppaint {

void EnsureGuiApp() {
    if (QCoreApplication::instance()) return;
    // A private application object for programs that draw without
    // platform/ui (tests, tools); it lives until the process ends.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps referring to argc and argv after its constructor returns, so they are
    // static like the object itself.
    static int argc = 1;
    static char name[] = "zentriq";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

QString Cp1252ToQString(std::string_view s) {
    std::u16string u = pbase::Cp1252ToUtf16(s);
    return QString(reinterpret_cast<const QChar*>(u.data()), qsizetype(u.size()));
}

std::string QStringToCp1252(const QString& s) {
    return pbase::Utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
}

ScreenInfo GetScreenInfo() {
    EnsureGuiApp();
    ScreenInfo info;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return info;
    QRect g = screen->geometry();
    info.width = g.width();
    info.height = g.height();
    info.dpiX = int(screen->logicalDotsPerInchX() + 0.5);
    info.dpiY = int(screen->logicalDotsPerInchY() + 0.5);
    int depth = screen->depth();
    // A depth of 16 gives 65536 colours. Depths from 24 up share one figure, which also keeps a
    // depth of 32 from shifting past an int.
    info.colours = depth >= 24 ? (1 << 24) : depth <= 1 ? 2 : (1 << depth);
    return info;
}

} // namespace ppaint
