/*
 * Turns character maps into 12 by 12 ARGB images for small dialog buttons. Each icon function
 * passes its map to one shared converter on its first call and keeps the result in a local static,
 * so later calls return the same image by reference. The picker helper puts three of these icons
 * on the buttons of a dialog. To change a picture, edit its map; no other data has to follow.
 */
#include "resources/gdix_icons.h"

#include "platform/ui/dialog.h"

namespace {

// Rows of 12 pixels: '#' black, 'g' green, 'r' red, 'b' blue, 'w' white,
// '.' clear.
pui::Image Draw(const char* const (&rows)[12]) {
    // The parameter type fixes the number of rows at 12. A longer list does not compile, but a
    // shorter one leaves null rows that the loop would read, so give all twelve.
    pui::Image img;
    img.width = img.height = 12;
    // Zero is a fully clear pixel, so a row shorter than 12 characters, which ends the inner loop
    // early, stays clear on its right.
    img.argb.assign(144, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12 && rows[y][x]; ++x) {
            const char c = rows[y][x];
            // Pixels lie row by row, so x = 3, y = 2 is element 27. Letters give opaque colours;
            // an unlisted character becomes clear like '.', so a mistyped letter shows up as a
            // hole.
            img.argb[size_t(y * 12 + x)] = c == '#'   ? 0xFF000000u
                                           : c == 'g' ? 0xFF008000u
                                           : c == 'r' ? 0xFFC00000u
                                           : c == 'b' ? 0xFF0000C0u
                                           : c == 'w' ? 0xFFFFFFFFu
                                                      : 0u;
        }
    return img;
}

} // namespace

const pui::Image& GDIx_iconAdd() {
    static const pui::Image img = Draw({
        "............",
        ".#########..",
        ".#.......#..",
        ".#########..",
        ".#.......#..",
        ".#########..",
        "......gg....",
        "......gg....",
        "....gggggg..",
        "....gggggg..",
        "......gg....",
        "......gg....",
    });
    return img;
}

// The green arrow points at a solid green row between two outlined ones, the place of the new row.
const pui::Image& GDIx_iconInsV() {
    static const pui::Image img = Draw({
        "....#######.",
        "....#.....#.",
        "....#######.",
        "g...........",
        "gg..ggggggg.",
        "ggg.ggggggg.",
        "gg..ggggggg.",
        "g...........",
        "....#######.",
        "....#.....#.",
        "....#######.",
        "............",
    });
    return img;
}

const pui::Image& GDIx_iconDelV() {
    static const pui::Image img = Draw({
        "............",
        ".#########..",
        ".#.......#..",
        ".#########..",
        "..r.....r...",
        "...r...r....",
        "....r.r.....",
        ".....r......",
        "....r.r.....",
        "...r...r....",
        "..r.....r...",
        "............",
    });
    return img;
}

// The same idea turned on its side: the arrow points down at a green column between two outlined
// ones.
const pui::Image& GDIx_iconInsH() {
    static const pui::Image img = Draw({
        "....ggg.....",
        ".....g......",
        "............",
        "###.ggg.###.",
        "#.#.ggg.#.#.",
        "#.#.ggg.#.#.",
        "#.#.ggg.#.#.",
        "#.#.ggg.#.#.",
        "#.#.ggg.#.#.",
        "#.#.ggg.#.#.",
        "###.ggg.###.",
        "............",
    });
    return img;
}

// The blue stroke replaces part of the second column's outline, since a cell holds just one
// colour.
const pui::Image& GDIx_iconModH() {
    static const pui::Image img = Draw({
        "............",
        "###.###..bb.",
        "#.#.#.#.b..b",
        "#.#.#.#b..b.",
        "#.#.#.b..b..",
        "#.#.#b..b...",
        "#.#.b..b....",
        "#.#.bbb.....",
        "#.#.bb......",
        "#.#.#.#.....",
        "###.###.....",
        "............",
    });
    return img;
}

const pui::Image& GDIx_iconDelH() {
    static const pui::Image img = Draw({
        "............",
        "###.........",
        "#.#.r.....r.",
        "#.#..r...r..",
        "#.#...r.r...",
        "#.#....r....",
        "#.#...r.r...",
        "#.#..r...r..",
        "#.#.r.....r.",
        "#.#.........",
        "###.........",
        "............",
    });
    return img;
}

// The lens uses 'w' and not '.', because white must be opaque while '.' lets the background
// through.
const pui::Image& GDIx_iconCamera() {
    static const pui::Image img = Draw({
        "............",
        "............",
        "....####....",
        ".##########.",
        ".#...##...#.",
        ".#..#ww#..#.",
        ".#.#wbbw#.#.",
        ".#.#wbbw#.#.",
        ".#..#ww#..#.",
        ".#...##...#.",
        ".##########.",
        "............",
    });
    return img;
}

// The three numbers are item ids of dlg. The modify button gets the column picture, as there is no
// row version of it. The images are statics, so they outlive the dialog.
void GDIx_SetPickerIcons(pui::Dialog& dlg, int ins, int mod, int cpy) {
    dlg.Item(ins).SetImage(GDIx_iconInsV());
    dlg.Item(mod).SetImage(GDIx_iconModH());
    dlg.Item(cpy).SetImage(GDIx_iconCamera());
}
