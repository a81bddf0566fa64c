// The leak checker's options for the fuzz targets and their replay. Records
// that the program keeps in its files' layout are packed to 4 bytes, so a
// pointer in one may sit at an address that is not a multiple of 8: the
// checker must take such pointers as pointers, or every object that only a
// packed record points at is reported as leaked.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "use_unaligned=1";
}
