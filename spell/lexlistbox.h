// The list box that the spell-check library fills and reads: the caller's
// control, reached through this interface (the user-interface layer
// implements it over its list control). Texts are Windows-1252.
#pragma once

#include <cstdint>

#include "spell/lexwarden_export.h"

class LEXWARDEN_API CLexListBox {
public:
    virtual ~CLexListBox() = default;

    virtual void ResetContent() = 0;
    // Appends an entry with item data 0; returns its index, or -1.
    virtual int AddString(const char* text) = 0;
    virtual int GetCount() const = 0;
    // Copies entry i into buf (size bytes, the text cut to size - 1 and
    // ended with a zero); returns the length copied, -1 for a bad index.
    virtual int GetText(int i, char* buf, int size) const = 0;
    virtual intptr_t GetItemData(int i) const = 0;
    virtual void SetItemData(int i, intptr_t data) = 0;
    virtual void EnableWindow(bool enable) = 0;
};
