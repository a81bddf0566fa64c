// The questionnaires of one tagged file (1 to 99), each with its tile list.
#pragma once

#include "pmlformat/pml_tiles.h"

struct PML_QSTNR {
    int32_t defined = 0;
    PML_TEXT name;
    PML_TEXT other;
    int16_t expectedTiles = 0;
    CPmlTiles* tiles = nullptr;
    int16_t questions = 0; // counted for an old-generation write
    uint8_t paper = 0;     // 'P' on paper
    int16_t width = 0, height = 0, pages = 0, boxStyle = 0;
    ~PML_QSTNR() { PmlDestroyTiles(&tiles); }
};

class BRINDLEX_API CPmlQstnrs {
public:
    CPmlQstnrs() = default;
    ~CPmlQstnrs();
    CPmlQstnrs(const CPmlQstnrs&) = delete;
    CPmlQstnrs& operator=(const CPmlQstnrs&) = delete;

    int IsLocked() const { return locked_; }
    int16_t Insert(const char* name, int expectedTiles, int q);
    int16_t Delete(int q);
    int16_t EnumQstnrs(int16_t* cursor, int16_t* paper) const;
    int16_t GetCount(int16_t* count, int16_t* highest) const;
    int16_t SetPaper(int q, int width, int height, int pages, int boxStyle);
    int16_t GetPaper(int q, int16_t* width, int16_t* height, int16_t* pages,
                     int16_t* boxStyle) const;
    int16_t GetName(int q, const char** text) const;
    int16_t SetOther(int q, const char* text);
    int16_t GetOther(int q, const char** text) const;
    // The tile list of questionnaire q (a deleted one whose record is kept
    // included), or null.
    CPmlTiles* Tiles(int q) const;
    int16_t Write(PML_WRITER32* w, const CPmlScales* scales, const CPmlFields* fields);
    void ReserveSlots(int room) { slots_.Reserve(room); }

private:
    friend BRINDLEX_API int16_t PmlCreateQstnrs(CPmlQstnrs** list, int room, int locked);
    friend BRINDLEX_API int PmlListTextTiles(CPmlQstnrs* list);
    friend BRINDLEX_API const char* PmlGetTextTileText(const CPmlQstnrs* list, int i);
    friend BRINDLEX_API int16_t PmlFindTextTile(const CPmlQstnrs* list, int q, int t,
                                                int16_t* index);
    PML_QSTNR* Get(int q) const;
    PmlSlots<PML_QSTNR> slots_;
    int32_t locked_ = 0;
    struct TextTile {
        int16_t q, t, index;
    };
    std::vector<TextTile> textTiles_;
};

BRINDLEX_API int16_t PmlCreateQstnrs(CPmlQstnrs** list, int room, int locked);
BRINDLEX_API int16_t PmlDestroyQstnrs(CPmlQstnrs** list);
BRINDLEX_API int16_t PmlReadQstnrs(PML_READER32* r, CPmlQstnrs** list, CPmlFields* fields,
                                   int keepStyles);
// Old generation: counts the questions of every questionnaire and lists its
// text tiles; gives their number.
BRINDLEX_API int PmlListTextTiles(CPmlQstnrs* list);
BRINDLEX_API const char* PmlGetTextTileText(const CPmlQstnrs* list, int i);
BRINDLEX_API int16_t PmlFindTextTile(const CPmlQstnrs* list, int q, int t, int16_t* index);
