/*
 * Keeps the numbered questionnaires of one list, each record owning a tile list, and turns them to
 * and from tags. Reading makes the list, fills a record from each questionnaire tag, then passes
 * the tiles that follow to that record's tile list until the end tag. Writing goes the other way,
 * in one of two generations chosen by the writer. The older one needs question counts and a list
 * of text tiles, gathered from the tiles just before; the text tile lookups use that same stored
 * list, so they reflect the last gathering.
 */
#include "pmlformat/pml_qstnrs.h"

#include "pmlformat/pml_codec.h"
#include "pmlformat/pml_read.h"
#include "pmlformat/pml_write.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

CPmlQstnrs::~CPmlQstnrs() = default;

int16_t PmlCreateQstnrs(CPmlQstnrs** list, int room, int locked) {
    CPmlQstnrs* l = nullptr;
    int16_t rc = PmlNewList(list, room, 5, &l);
    if (rc == PML_OK) l->locked_ = locked ? 1 : 0;
    return rc;
}

int16_t PmlDestroyQstnrs(CPmlQstnrs** list) {
    return PmlDeleteList(list);
}

PML_QSTNR* CPmlQstnrs::Get(int q) const {
    return slots_.Get(q);
}

CPmlTiles* CPmlQstnrs::Tiles(int q) const {
    PML_QSTNR* p = slots_.Raw(q);
    return p ? p->tiles : nullptr;
}

// The tile list is made before the slot is taken, so a failure there leaves the slots as they
// were. Once stored, it belongs to the record, whose destructor frees it; until then it has to be
// destroyed here.
int16_t CPmlQstnrs::Insert(const char* name, int expectedTiles, int q) {
    if (q < 1 || q > 99 || expectedTiles < 0) return PML_BADARG;
    CPmlTiles* tiles = nullptr;
    int16_t rc = PmlCreateTiles(&tiles, expectedTiles);
    if (rc != PML_OK) return rc;
    PML_QSTNR* p = slots_.Put(q);
    if (!p) {
        PmlDestroyTiles(&tiles);
        return PML_NOMEM;
    }
    p->tiles = tiles;
    if (name && *name) p->name.Set(name);
    p->expectedTiles = int16_t(expectedTiles);
    return PML_OK;
}

int16_t CPmlQstnrs::Delete(int q) {
    return slots_.Undefine(q) ? PML_OK : PML_BADARG;
}

// The cursor holds the caller's place and is moved on to the number found. paper gets 1 or 0, not
// the stored 'P'.
int16_t CPmlQstnrs::EnumQstnrs(int16_t* cursor, int16_t* paper) const {
    if (!cursor) return PML_BADARG;
    if (!slots_.Next(cursor)) return PML_END;
    if (paper) *paper = slots_.Get(*cursor)->paper == 'P';
    return PML_OK;
}

int16_t CPmlQstnrs::GetCount(int16_t* count, int16_t* highest) const {
    if (count) *count = int16_t(slots_.Count());
    if (highest) *highest = slots_.Highest();
    return PML_OK;
}

// Sets the mark that GetPaper, EnumQstnrs and Write test. The sizes are stored as given; Write
// refuses 100 pages or more.
int16_t CPmlQstnrs::SetPaper(int q, int width, int height, int pages, int boxStyle) {
    PML_QSTNR* p = Get(q);
    if (!p) return PML_BADARG;
    p->paper = 'P';
    p->width = int16_t(width);
    p->height = int16_t(height);
    p->pages = int16_t(pages);
    p->boxStyle = int16_t(boxStyle);
    return PML_OK;
}

int16_t CPmlQstnrs::GetPaper(int q, int16_t* width, int16_t* height, int16_t* pages,
                             int16_t* boxStyle) const {
    const PML_QSTNR* p = Get(q);
    if (!p) return PML_BADARG;
    if (p->paper != 'P') return PML_FAIL;
    if (width) *width = p->width;
    if (height) *height = p->height;
    if (pages) *pages = p->pages;
    if (boxStyle) *boxStyle = p->boxStyle;
    return PML_OK;
}

int16_t CPmlQstnrs::GetName(int q, const char** text) const {
    const PML_QSTNR* p = Get(q);
    if (!p) return PML_BADARG;
    if (text) *text = p->name.Get();
    return PML_OK;
}

int16_t CPmlQstnrs::SetOther(int q, const char* text) {
    PML_QSTNR* p = Get(q);
    if (!p) return PML_BADARG;
    p->other.Set(text);
    return PML_OK;
}

int16_t CPmlQstnrs::GetOther(int q, const char** text) const {
    const PML_QSTNR* p = Get(q);
    if (!p) return PML_BADARG;
    if (text) *text = p->other.Get();
    return PML_OK;
}

// A grid counts as rows times cols questions and any other tile as one, so a 3 by 4 grid and a
// text tile make 13. Run it again after tiles change, or the lookups below work from the old list.
int PmlListTextTiles(CPmlQstnrs* list) {
    if (!list) return 0;
    list->textTiles_.clear();
    list->textTiles_.reserve(91);
    for (int q = 1; size_t(q) <= list->slots_.Size(); ++q) {
        PML_QSTNR* p = list->Get(q);
        if (!p) continue;
        // Starts from 0 so that a second call does not add to the first.
        p->questions = 0;
        int16_t t = 0, kind = 0;
        while (p->tiles->EnumTiles(&t, &kind) == PML_OK) {
            const CPmlTile* tile = p->tiles->Get(t);
            if (kind == PML_TI_GRID) {
                p->questions = int16_t(p->questions + tile->rows * tile->cols);
            } else {
                ++p->questions;
                // The index is the entry's place in the vector plus one and runs on across
                // questionnaires; PmlGetTextTileText depends on this.
                if (kind == PML_TI_TEXT)
                    list->textTiles_.push_back(
                        {int16_t(q), t, int16_t(list->textTiles_.size() + 1)});
            }
        }
    }
    return int(list->textTiles_.size());
}

// The stored numbers are looked up in the tiles again, so a tile no longer found gives null. The
// text belongs to the tile.
const char* PmlGetTextTileText(const CPmlQstnrs* list, int i) {
    if (!list || i < 1 || size_t(i) > list->textTiles_.size()) return nullptr;
    const auto& e = list->textTiles_[size_t(i) - 1];
    const CPmlTiles* tiles = list->Tiles(e.q);
    const CPmlTile* tile = tiles ? tiles->Get(e.t) : nullptr;
    return tile ? tile->text.c_str() : nullptr;
}

// Finds nothing until PmlListTextTiles has filled the list.
int16_t PmlFindTextTile(const CPmlQstnrs* list, int q, int t, int16_t* index) {
    if (!list) return PML_BADARG;
    for (const auto& e : list->textTiles_)
        if (e.q == q && e.t == t) {
            if (index) *index = e.index;
            return PML_OK;
        }
    return PML_BADARG;
}

int16_t CPmlQstnrs::Write(PML_WRITER32* w, const CPmlScales* scales, const CPmlFields* fields) {
    if (!w || !w->file || !scales || !fields) return PML_BADARG;
    const bool old = w->oldGen != 0;
    int16_t highestField = 0;
    fields->GetCount(nullptr, &highestField);
    // Has to come before the loop: it sets the counts written as QUESTIONS= and fills the list
    // that _Write16 is handed through this.
    if (old) PmlListTextTiles(this);
    int16_t rc = PML_QstnrsTagStart(w, slots_.Count(), locked_);
    // The index is the box style and has to agree with the reader's table, where 0 is NORMALBOXES;
    // style 0 writes no word.
    static const char* const boxWords[] = {"",           " NUMBERBOXES", " BUBBLES",  " SCANTRON",
                                           " THINBOXES", " SCRNBOXRAD",  " TOUCHBTNS"};
    for (int q = 1; size_t(q) <= slots_.Size() && rc == PML_OK; ++q) {
        const PML_QSTNR* p = Get(q);
        if (!p) continue;
        const bool paper = p->paper == 'P';
        // The list's start tag is already written, so a refusal by either limit leaves partial
        // output. 3000 is also the most the reader takes.
        if (paper && p->pages >= 100) return PML_BADARG;
        if (p->expectedTiles > 3000) return PML_BADARG;
        char buf[160];
        std::snprintf(buf, sizeof buf, "   <QUESTIONNAIRE=%d%s%s%s", q, paper ? " MEDIA=PAPER" : "",
                      old ? " UNITS=TWIPS" : "",
                      p->boxStyle >= 1 && p->boxStyle <= 6 ? boxWords[p->boxStyle] : "");
        std::string head = buf;
        // Sizes of 0 are left out because the reader refuses numbers below 1.
        if (p->width > 0) head += " WIDTH=" + std::to_string(p->width);
        if (p->height > 0) head += " HEIGHT=" + std::to_string(p->height);
        if (p->pages >= 1) head += "\r\n      PAGES=" + std::to_string(p->pages);
        // The new form writes the number given to Insert, not a count of the tiles present.
        int tiles = old ? p->questions : p->expectedTiles;
        if (tiles > 0) head += (old ? " QUESTIONS=" : " TILES=") + std::to_string(tiles);
        // NAME and OTHER always go out, empty or not: readers require them.
        head += "\r\n      NAME=";
        rc = PML_WriteStr(w->file, head.c_str());
        if (rc == PML_OK) rc = _PML_WritePtcToPml(w->file, p->name.has ? p->name.s.c_str() : "", 1);
        if (rc == PML_OK) rc = PML_WriteStr(w->file, "\r\n      OTHER=");
        if (rc == PML_OK)
            rc = _PML_WritePtcToPml(w->file, p->other.has ? p->other.s.c_str() : "", 1);
        if (rc == PML_OK) rc = PML_WriteStr(w->file, "\r\n   >\r\n\r\n");
        int openPage = 0;
        int16_t t = 0, kind = 0;
        while (rc == PML_OK && p->tiles->EnumTiles(&t, &kind) == PML_OK) {
            const CPmlTile* tile = p->tiles->Get(t);
            // Pages only move forward. Tiles on pages 0, 1, 3 and 2 open page 1 for the first two,
            // then page 3, where the last one stays as well.
            if (paper && (openPage == 0 || tile->page > openPage)) {
                if (openPage) rc = PML_EndTagOut(w, PML_TAG_PAGE_END);
                openPage = tile->page > openPage ? tile->page : openPage;
                if (openPage < 1) openPage = 1;
                if (rc == PML_OK) rc = PML_PageTagStart(w, openPage);
            }
            if (rc != PML_OK) break;
            rc = old ? tile->_Write16(w, q, t, paper, p->tiles, highestField, this)
                     : tile->_Write32(w, t, paper, p->tiles);
        }
        if (rc == PML_OK && openPage) rc = PML_EndTagOut(w, PML_TAG_PAGE_END);
        if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_QSTNR_END);
    }
    if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_QSTNRS_END);
    // Closes the whole PML too, so the questionnaires have to be the last part written.
    if (rc == PML_OK) rc = PML_EndTagOut(w, PML_TAG_PML_END);
    return rc;
}

namespace {

// Reads a QUESTIONNAIRE tag; missing NAME, OTHER and paper sizes are taken as
// empty or 0.
int16_t ReadQstnrTag(PML_READER32* r, CPmlQstnrs* l, int keep, int16_t* number) {
    char tok[51];
    char* val = PmlSharedBuffer();
    int end = 0, has = 0;
    long n;
    int16_t rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
    if (rc != PML_OK || !has || !PmlParseInt(val, &n) || n < 1 || n > 99) return PML_MALFORMED;
    bool paper = false, warn = false;
    long width = 0, height = 0, pages = 0, tiles = 0, box = 0;
    std::string name, other;
    static const char* const boxWords[] = {"NORMALBOXES", "NUMBERBOXES", "BUBBLES",  "SCANTRON",
                                           "THINBOXES",   "SCRNBOXRAD",  "TOUCHBTNS"};
    while (!end) {
        // val is refilled by each of these calls, so a value is parsed or copied before the next
        // one.
        rc = PML_ReadNextTag(r, tok, val, PML_MAX_VALUE + 1, &end, &has);
        if (rc != PML_OK) return PML_MALFORMED;
        if (!tok[0]) continue;
        auto is = [&](const char* k) { return strcasecmp(tok, k) == 0; };
        long v = 0;
        int boxWord = -1;
        for (int i = 0; i < 7; ++i)
            if (is(boxWords[i])) boxWord = i;
        if (is("MEDIA")) {
            if (strcasecmp(val, "PAPER")) return PML_MALFORMED;
            paper = true;
        } else if (is("UNITS")) {
            // UNITS is accepted for the old generation alone, and its value is not looked at.
            if (!r->oldGen) return PML_MALFORMED;
        } else if (is("NAME") || is("OTHER")) {
            char buf[201];
            rc = PmlDecodePtc(reinterpret_cast<const uint8_t*>(val), std::strlen(val), false, buf,
                              sizeof buf, keep != 0, true, nullptr);
            if (rc == PML_FAIL) return PML_FAIL;
            (is("NAME") ? name : other) = buf;
        } else if (is("WIDTH") || is("HEIGHT") || is("PAGES")) {
            // Any size from 1 up is taken: the writer writes WIDTH=1 too.
            if (!PmlParseInt(val, &v) || v < 1 || v > 32767) return PML_MALFORMED;
            (is("WIDTH") ? width : is("HEIGHT") ? height : pages) = v;
        } else if (is("TILES") || is("QUESTIONS")) {
            if (!PmlParseInt(val, &v) || v < 1 || v > 3000) return PML_MALFORMED;
            tiles = v;
        } else if (boxWord >= 0) {
            box = boxWord;
        } else {
            // An unknown word is skipped and ends in PML_WARN, so the questionnaire is still kept.
            warn = true;
        }
    }
    // The record is made only after the tag has been read to its end, so a malformed tag adds
    // nothing.
    rc = l->Insert(name.c_str(), int(tiles), int(n));
    if (rc != PML_OK) return rc;
    if (!other.empty()) l->SetOther(int(n), other.c_str());
    // Without MEDIA=PAPER the sizes and the box word read above are dropped.
    if (paper) l->SetPaper(int(n), int(width), int(height), int(pages), int(box));
    *number = int16_t(n);
    return warn ? PML_WARN : PML_OK;
}

// A PML_WARN from a tag lets the reading go on and is not passed to the caller. After an error the
// list read so far stays in *list; nothing here destroys it.
int16_t ReadQstnrs(PML_READER32* r, CPmlQstnrs** list, CPmlFields* fields, int keep) {
    int16_t count = 0;
    int locked = 0;
    int16_t rc = PML_StartQstnrs(r, &count, &locked);
    if (rc != PML_OK && rc != PML_WARN) return rc;
    rc = PmlCreateQstnrs(list, count, locked);
    if (rc != PML_OK) return rc;
    CPmlQstnrs* l = *list;
    for (;;) {
        int16_t id = PML_NextTagIs(r);
        if (id == PML_TAG_QSTNRS_END) {
            rc = PML_EndTagIn(r, id);
            return rc == PML_WARN ? PML_OK : rc;
        }
        if (id != PML_TAG_QSTNR) return id == PML_EOF ? PML_MALFORMED : PML_WRONGPLACE;
        // Counted against the number in the start tag: a tag too many is refused, while fewer are
        // accepted.
        if (++r->elemCount > count) return PML_WRONGPLACE;
        int16_t q = 0;
        rc = ReadQstnrTag(r, l, keep, &q);
        if (rc != PML_OK && rc != PML_WARN) return rc;
        CPmlTiles* tiles = l->Tiles(q);
        // page is 0 while no page is open, which is how a nested page, a stray page end and a
        // questionnaire ending inside a page are caught. tileNo starts again for each
        // questionnaire and is kept across its pages.
        int16_t page = 0, tileNo = 0;
        for (;;) {
            id = PML_NextTagIs(r);
            if (id == PML_TAG_QSTNR_END) {
                if (page) return PML_WRONGPLACE;
                rc = PML_EndTagIn(r, id);
                if (rc != PML_OK && rc != PML_WARN) return rc;
                break;
            }
            if (id == PML_TAG_PAGE) {
                if (page) return PML_WRONGPLACE;
                rc = PML_PageTagIn(r, &page);
                if (rc != PML_OK && rc != PML_WARN) return rc;
                continue;
            }
            if (id == PML_TAG_PAGE_END) {
                if (!page) return PML_WRONGPLACE;
                rc = PML_EndTagIn(r, id);
                if (rc != PML_OK && rc != PML_WARN) return rc;
                page = 0;
                continue;
            }
            if (id != PML_TAG_TILE && id != PML_TAG_QUESTION && id != PML_TAG_GROUP)
                return id == PML_EOF ? PML_MALFORMED : PML_WRONGPLACE;
            rc = PmlReadTile(tiles, r, fields, keep, page, &tileNo);
            if (rc == PML_END) continue; // the page or questionnaire ends here
            if (rc != PML_OK && rc != PML_WARN) return rc;
        }
    }
}

} // namespace

// ReadQstnrs has many exits; wrapping it lets the old field maps be freed after each of them,
// errors included.
int16_t PmlReadQstnrs(PML_READER32* r, CPmlQstnrs** list, CPmlFields* fields, int keepStyles) {
    if (!r || !list || !fields) return PML_BADARG;
    int16_t rc = ReadQstnrs(r, list, fields, keepStyles);
    PmlFreeOldFieldMaps(fields);
    return rc;
}
