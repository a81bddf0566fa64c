// What the web generator reads of parts of the program that fill their
// entries in later. Each entry may be null, which answers "nothing there".
#pragma once

struct WEBGEN_HOOKS {
    // The stored file name (full path) of picture n (1-based) of the
    // project's picture list, when that picture is there and in use; null
    // otherwise.
    const char* (*pictureFile)(int n);
};

// Installs the entries (copied); null clears them all.
void Web_SetGenHooks(const WEBGEN_HOOKS* hooks);
const WEBGEN_HOOKS& Web_GenHooks();
