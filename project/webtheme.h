// The ready-made looks of a paged web survey. Applying a theme resets the
// survey to the look of a new survey (page geometry, both button areas,
// header and footer, the project's text styles 10 and 11, the page and
// survey backgrounds) and then, for themes 1 to 8, fills the header and
// footer from the theme's template, lays out their cells with pictures of
// the web images folder, the title and the footer notice, and names the
// theme's button picture set. Theme 0 is the reset alone.
//
// The operation works on the Document Properties sheet's working copy: the
// web-survey settings, the working document and the sheet's two working
// pictures (the screen background and the header background).
#pragma once

#include "project/doc.h"
#include "project/hdrftr.h"
#include "project/websettings.h"

enum : int { WEB_THEMES = 8 };

// Pictures belong to the layout. What the themes need of them: a new
// picture, loading a file into one (0 when loaded, else an error left on the
// stack), adding one to the project's picture list (its number there; an
// equal picture already in the list is reused), freeing one and copying
// one out of the list.
struct WEB_PIC_OPS {
    void* (*make)();
    int (*loadFile)(void* pic, const char* path);
    int (*addToList)(void* pic);
    void (*free)(void** pic);
    // A picture of its own copied from entry n of the project's list (null
    // when there is none).
    void* (*fromList)(int n);
};
// Null clears them: a call then reports MVERR_NO_OPERATION.
void Web_SetPicOps(const WEB_PIC_OPS* ops);
const WEB_PIC_OPS& Web_PicOps();

// "" for 0 and for any number outside 1-8.
const char* Web_ThemeName(int theme);
// The theme's button picture set ("" for 0 or outside 1-8).
const char* Web_ThemeButtonSet(int theme);
// The name of the button picture set kept in a login record (at most 51
// characters, NUL-terminated at offset 84).
const char* Login_ButtonSet(const LOGIN_REC* l);
// Names the login record's button picture set (cut to 51 characters).
void Login_SetButtonSet(LOGIN_REC* l, const char* name);

// Errors go to the error-status stack under source 0xD202; a missing picture
// file does not stop the remaining steps. 0 or the error code.
int Web_ApplyTheme(WEB_SETTINGS* w, int theme, DOCUMENT* d, void* screenPic, void* headerPic);

// Cell setters; a null cell is left alone.
void HdrFtr_SetTextCell(WEB_HDRFTR_CELL* c, int style, int hAlign, int vAlign, const char* text);
// A picture number above 0 is stored as it is; otherwise the named file of
// the web images folder is loaded into a new picture that joins the
// project's picture list. The load result (0 when stored or loaded; 0 and no
// change without a name and number).
int HdrFtr_SetPictureCell(WEB_HDRFTR_CELL* c, int hAlign, int vAlign, const char* file,
                          int picture);
