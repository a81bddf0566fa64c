// What start-up installs in the hook tables that the project, tile,
// questionnaire and project-file code leave for the program: the answers
// that documents, the document list, the frame and the options give. Tests
// that run the program's start-up get the same tables.
#pragma once

#include <cstddef>
#include <vector>

// Installs every table; call after the global state has started.
void StartupHooks_Install();
// Registers every subsystem's manager kinds with the project (part of
// StartupHooks_Install; tests that make projects without start-up call it).
void StartupHooks_RegisterManagers();

// One hook table that start-up fills: the struct's name, the header that
// declares it, its size, and the table as its module reads it now.
struct STARTUP_TABLE {
    const char* name;
    const char* header;
    size_t size;
    const void* (*installed)();
};
// Every table of the program that start-up fills (tables registered per
// object kind, per manager or per open file are not in it).
const std::vector<STARTUP_TABLE>& StartupHooks_Tables();
