// Leak checks of the sanitizer build: memory that libraries keep for the life of the process by
// design and never give back, which are not leaks of the program. LeakSanitizer asks every test
// program for this list itself, so it holds however the tests are started.

extern "C" const char* __lsan_default_suppressions() {
    return
        // fontconfig and freetype, behind cairo's text of the quick-look pages and Qt's fonts.
        "leak:libfontconfig.so\n"
        "leak:libfreetype.so\n"
        // OpenSSL, set up once behind the netCDF library's remote-access layer.
        "leak:libcrypto.so\n"
        // Qt, its offscreen platform plug-in and what it loads.
        "leak:libglib-2.0.so\n"
        "leak:libdbus-1.so\n"
        "leak:libQt6Core.so\n"
        "leak:libQt6Gui.so\n"
        "leak:libQt6Widgets.so\n"
        "leak:libqoffscreen.so\n";
}
