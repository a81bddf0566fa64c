// The notice tests make a dialog: fontconfig and the Qt font database keep
// caches for the life of the process; they are not leaks of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libfreetype\n";
}
