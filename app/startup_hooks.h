// What start-up installs in the hook tables that the project, tile,
// questionnaire and project-file code leave for the program: the answers
// that documents, the document list, the frame and the options give. Tests
// that run the program's start-up get the same tables.
#pragma once

// Installs every table; call after the global state has started.
void StartupHooks_Install();
