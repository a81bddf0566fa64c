// The source of the test programs' precompiled header (cmake/Zentriq.cmake).
