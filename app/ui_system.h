// The window system that Vellcore's checked calls and progress reporting go
// through, over the user-interface layer. Windows are pui::Wnd pointers.
#pragma once

// Installs it (Wins_SetSystem); the program does this at start-up.
void App_InstallWinsSystem();
