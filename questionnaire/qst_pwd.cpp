// The password question: settings, the value list and matching.
#include "questionnaire/qst_pwd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "platform/base/mapping.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_err.h"
#include "util/scanfile.h"

namespace {

// Loads the accepted values of a password question, keeps them sorted and matches typed text
// against them. A loader turns a delimited file, a plain list or a PIN file into entries in
// memory, folds their case if asked, and StoreEntries merges them with the held ones into parallel
// fixed-width tables. Matching depends on that sorting and on the width in longest, so tables,
// count and widths must change together. The file and its mapping are open only during a load,
// while the tables stay until they are emptied, replaced or freed.
constexpr uint16_t kSrcInit = 0x0354;
constexpr uint16_t kSrcFree = 0x0355;
constexpr uint16_t kSrcLoad = 0x0357;
constexpr uint16_t kSrcClose = 0x0358;
constexpr int kMaxField = 10000;
constexpr int32_t kMaxRecords = 99999999;

MORVELL_UTIL* Util() {
    return ScUtil();
}
bool Pending() {
    return ScErr_Pending();
}
void Report(uint16_t src, uint16_t err) {
    QErr_Report(src, err);
}
bool Enter(uint16_t src) {
    return QErr_Enter(src);
}

// Pointer members sit at 4-byte places: freed by value, the holder is then
// given the result (null).
template <class T> T* Freed(T* p) {
    void* v = p;
    Util()->ShoFree(&v);
    return nullptr;
}

void FoldInPlace(std::string& s) {
    for (char& c : s)
        c = char(pbase::Cp1252Upper(uint8_t(c)));
}

std::string Folded(const char* text) {
    std::string s(text ? text : "");
    FoldInPlace(s);
    return s;
}

// 129 ignore bits: 16 whole bytes and bit 0 of the 17th.
bool IgnoreBitsEqual(const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, 16) == 0 && ((a[16] ^ b[16]) & 1) == 0;
}

// One row of the parallel tables while a list is being rebuilt. The strings own their bytes, so
// entries outlive the tables they were read from. The status is a fixed block of bytes without a
// terminator.
struct Entry {
    std::string value, second, third;
    char status[PWD_STATUS_SIZE];
};

std::string Slot(const char* table, int32_t i, int width) {
    if (!table) return std::string();
    // Each row takes width + 1 bytes for the terminator, so with width 5 row 2 starts at byte 12.
    // The width must be the one the table was built with.
    const char* p = table + size_t(i) * size_t(width + 1);
    return std::string(p, strnlen(p, size_t(width)));
}

void EmptyList(PWD_QST* r) {
    r->values = Freed(r->values);
    r->status = Freed(r->status);
    r->second = Freed(r->second);
    r->third = Freed(r->third);
    r->count = r->duplicates = r->reserved = 0;
    // 9999 lies above the accepted lengths so that the first value stored lowers it.
    r->shortest = 9999;
    r->longest = r->secondLongest = r->thirdLongest = 0;
}

// The entries already held, in table order.
std::vector<Entry> HeldEntries(const PWD_QST* r) {
    std::vector<Entry> out;
    // The tables are read with the widths in the record, so this must run before those are reset.
    // A missing second or third table gives empty strings, and a missing status table gives
    // spaces.
    for (int32_t i = 0; r->values && i < r->count; ++i) {
        Entry e;
        e.value = Slot(r->values, i, r->longest);
        e.second = Slot(r->second, i, r->secondLongest);
        e.third = Slot(r->third, i, r->thirdLongest);
        if (r->status)
            std::memcpy(e.status, r->status + size_t(i) * PWD_STATUS_SIZE, PWD_STATUS_SIZE);
        else
            std::memset(e.status, ' ', PWD_STATUS_SIZE);
        out.push_back(std::move(e));
    }
    return out;
}

char* NewTable(int32_t bytes) {
    void* v = nullptr;
    // At least one byte is requested, so an empty list still gets a table. The zero fill supplies
    // the terminators, because StoreEntries copies only the characters.
    Util()->ShoAlloc(&v, bytes < 1 ? 1 : bytes);
    if (v) std::memset(v, 0, size_t(bytes < 1 ? 1 : bytes));
    return static_cast<char*>(v);
}

// Replaces the tables by the held entries and the new ones, sorted by value
// with the held ones first among equals; a later equal value is a duplicate
// and is dropped. Gives false on an allocation failure.
bool StoreEntries(PWD_QST* r, std::vector<Entry> held, std::vector<Entry>&& added,
                  int minThirdWidth, bool withSecond) {
    // Entries from this index on are new; the duplicate count uses it to leave held entries out.
    size_t fromHeld = held.size();
    for (Entry& e : added)
        held.push_back(std::move(e));
    std::vector<size_t> order(held.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Only indices are sorted. std::string compares bytes as unsigned values, as strcmp does in
    // Qst_MatchPwdValue; a different order here would make the binary search miss values.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return held[a].value < held[b].value; });
    std::vector<size_t> kept;
    for (size_t i : order) {
        // Holding B and adding A, B, B gives the list A, B and raises duplicates by 2. The held B
        // stays with its status and its other columns, because the stable sort puts it first.
        if (!kept.empty() && held[kept.back()].value == held[i].value) {
            if (i >= fromHeld) ++r->duplicates;
            continue;
        }
        kept.push_back(i);
    }
    // minThirdWidth reserves room in the third table: with 8 asked for and a longest text of 5,
    // the width is 8.
    int shortest = 9999, longest = 0, second = 0, third = minThirdWidth > 0 ? minThirdWidth : 0;
    for (size_t i : kept) {
        const Entry& e = held[i];
        shortest = std::min(shortest, int(e.value.size()));
        longest = std::max(longest, int(e.value.size()));
        second = std::max(second, int(e.second.size()));
        third = std::max(third, int(e.third.size()));
    }
    // The old tables can go now, since the entries hold copies of their contents.
    r->values = Freed(r->values);
    r->status = Freed(r->status);
    r->second = Freed(r->second);
    r->third = Freed(r->third);
    int32_t n = int32_t(kept.size());
    // Stays 0 until each row is filled, so a failed allocation leaves a list that matches nothing.
    r->count = 0;
    r->shortest = int16_t(shortest);
    r->longest = int16_t(longest);
    r->secondLongest = int16_t(withSecond ? second : 0);
    r->thirdLongest = int16_t(r->thirdCol > 0 || third > 0 ? third : 0);
    r->values = NewTable(n * (longest + 1));
    r->status = NewTable(n * PWD_STATUS_SIZE);
    if (withSecond) r->second = NewTable(n * (second + 1));
    // A configured third column gets a table even when its texts are all empty; each row is then
    // just the terminator.
    if (r->thirdLongest > 0 || r->thirdCol > 0) r->third = NewTable(n * (r->thirdLongest + 1));
    if (Pending()) return false;
    for (int32_t k = 0; k < n; ++k) {
        const Entry& e = held[kept[size_t(k)]];
        std::memcpy(r->values + size_t(k) * size_t(longest + 1), e.value.data(), e.value.size());
        std::memcpy(r->status + size_t(k) * PWD_STATUS_SIZE, e.status, PWD_STATUS_SIZE);
        if (r->second)
            std::memcpy(r->second + size_t(k) * size_t(second + 1), e.second.data(),
                        e.second.size());
        if (r->third)
            std::memcpy(r->third + size_t(k) * size_t(r->thirdLongest + 1), e.third.data(),
                        e.third.size());
    }
    r->count = n;
    return true;
}

Entry NewEntry(std::string value) {
    Entry e;
    e.value = std::move(value);
    std::memset(e.status, ' ', PWD_STATUS_SIZE);
    return e;
}

// The values of a plain list (read by the PIN module's source reader from
// the view). With the header bit the first line is skipped.
int ReadPlainList(PWD_QST* r, const char* data, int32_t size, std::vector<Entry>* out,
                  int32_t* badRecord) {
    int32_t pos = 0;
    if (r->flags & PWD_HEADER) {
        // Stops on the line break itself and does not step over it; the source reader continues
        // from there.
        while (pos < size && data[pos] != '\r' && data[pos] != '\n')
            ++pos;
    }
    const uint8_t* saved = r->view;
    // The source reader takes its bytes from the record's view, so the view is pointed at data for
    // the loop and put back afterwards. This lets a list in the caller's memory use the same
    // reader as a mapped file.
    r->view = reinterpret_cast<const uint8_t*>(data);
    std::vector<char> buf(PIN_SOURCE_FIELD_MAX + 1);
    int32_t record = 0;
    int len = 0, result = 0;
    Pin_ProgressStage("Indexing Passwords", size);
    while (data && record < kMaxRecords &&
           Pin_NextSourceValue(r, nullptr, nullptr, &pos, size, buf.data(), &len, nullptr, nullptr,
                               nullptr, nullptr) == 0) {
        ++record;
        Pin_ProgressAt(pos);
        if (len > PWD_MAX_VALUE) {
            // The number counts the values read, from 1, without the header line. Reading stops at
            // the first value that is too long, and the caller discards what was collected.
            if (badRecord) *badRecord = record;
            result = -2;
            break;
        }
        out->push_back(NewEntry(std::string(buf.data(), size_t(len))));
    }
    r->view = saved;
    return result;
}

int ReadDelimited(PWD_QST* r, std::vector<Entry>* out, int32_t* badRecord) {
    SCANFILE* sf = nullptr;
    int code = CreateSF(&sf, r->file);
    if (code || !sf) {
        DestroySF(&sf);
        return code ? code : -1;
    }
    long records = 0, failing = 0;
    short fields = 0;
    bool join = (r->flags & PWD_COLMODE_MASK) == PWD_COLMODE_JOIN;
    code = sf->ToDASCII(r->separator, kMaxField, (r->flags & PWD_HEADER) ? 1 : 0, &records, &fields,
                        nullptr, &failing);
    // Each configured column must exist, so 3 fields with secondCol 4 give -1. A conversion
    // failure that names a record becomes -3 and hands out that record's number.
    if (code == 0 && !Pending() &&
        (records < 1 || fields < r->valueCol || fields < r->secondCol || fields < r->thirdCol))
        code = -1;
    else if (code > 0 && failing > 0) {
        if (badRecord) *badRecord = int32_t(failing);
        code = -3;
    }
    Pin_ProgressStage("Indexing Passwords", int32_t(records));
    std::vector<char> value(PIN_SOURCE_FIELD_MAX + 1), second(PIN_SOURCE_FIELD_MAX + 1),
        third(PIN_SOURCE_FIELD_MAX + 1);
    // Starting at 1 leaves the header record out. The reader gets n by address and moves it on.
    int32_t n = (r->flags & PWD_HEADER) ? 1 : 0;
    while (code == 0 && !Pending() && n < records) {
        int vl = 0, sl = 0, tl = 0;
        code = Pin_NextSourceValue(r, sf, &n, nullptr, 0, value.data(), &vl, second.data(), &sl,
                                   third.data(), &tl);
        if (code || Pending()) break;
        Pin_ProgressAt(n);
        // A joined value also has to hold the bar and the second text: lengths 5 and 3 count as 9.
        // The test comes before the skip of empty values, so an overlong second or third text
        // stops the load even in a row without a value.
        if (sl > PWD_MAX_VALUE || tl > PWD_MAX_VALUE || vl + (join ? sl + 1 : 0) > PWD_MAX_VALUE) {
            if (badRecord) *badRecord = n;
            code = -2;
            break;
        }
        if (vl == 0) continue;
        Entry e = NewEntry(std::string(value.data(), size_t(vl)));
        // Joining makes both columns one key, so ab and cd are matched as ab|cd, and nothing is
        // kept as a separate second text.
        if (join)
            e.value += "|" + std::string(second.data(), size_t(sl));
        else
            e.second.assign(second.data(), size_t(sl));
        e.third.assign(third.data(), size_t(tl));
        out->push_back(std::move(e));
    }
    DestroySF(&sf);
    return code;
}

// A missing name, a failed allocation and a failed open all give 1. The file object may exist even
// then, and Qst_ClosePwdValues deletes it.
int OpenValueFile(PWD_QST* r) {
    r->file = new (std::nothrow) pbase::File;
    if (!r->file || !r->text || !*r->text || !r->file->Open(r->text, pbase::OpenMode::Read))
        return 1;
    return 0;
}

bool MapValueFile(PWD_QST* r) {
    r->map = new (std::nothrow) pbase::MappedFile;
    if (!r->map || !r->map->Open(*r->file)) return false;
    // The view points into the mapping and is valid only until the map is deleted.
    r->view = r->map->Data();
    return true;
}

} // namespace

void Qst_InitPwdQst(PWD_QST* r) {
    if (Enter(kSrcInit)) return;
    if (!r) {
        Report(kSrcInit, 0xD003);
        return;
    }
    // Overwrites the whole record without freeing anything, so it is meant for a new or already
    // freed one. It must precede the set-up of util, which it would otherwise wipe.
    std::memset(r, 0, sizeof *r);
    r->util.Initialize(Util());
    r->shortest = 9999;
    r->separator = ',';
}

// Frees what the record holds but not the record itself, which stays with the caller.
void Qst_FreePwdQst(PWD_QST* r) {
    if (Enter(kSrcFree) || !r) return;
    Qst_ClosePwdValues(r, 1);
    r->text = Freed(r->text);
    r->count = 0;
    if (Pending()) Enter(kSrcFree);
}

// With freeTables 0 only the file side is closed and the loaded values stay usable, which is how
// the loader calls it.
void Qst_ClosePwdValues(PWD_QST* r, int freeTables) {
    if (Enter(kSrcClose) || !r) return;
    if (freeTables) {
        r->values = Freed(r->values);
        r->status = Freed(r->status);
        r->second = Freed(r->second);
        r->third = Freed(r->third);
        if (Enter(kSrcClose)) return;
    }
    // The mapping was opened on the file, so it goes first.
    delete r->map;
    r->map = nullptr;
    r->view = nullptr;
    delete r->file;
    r->file = nullptr;
}

// Gives 0 after a load and also when there was nothing to load or an error was reported, so the
// caller must test for a pending error as well. Otherwise 1 means the file did not open, -1 no
// usable values, -2 a value too long and -3 a record that failed; other codes come from the
// readers.
int Qst_LoadPwdValues(PWD_QST* r, int keep, int, int minThirdWidth, int32_t* badRecord) {
    if (Enter(kSrcLoad)) return 0;
    if (!r) {
        Report(kSrcLoad, 0xD003);
        return 0;
    }
    // Happens before the active test, so loading an inactive question with keep 0 empties its
    // list.
    if (!keep) EmptyList(r);
    bool active = (r->flags & PWD_ACTIVE) != 0;
    bool join = (r->flags & PWD_COLMODE_MASK) == PWD_COLMODE_JOIN;
    if (active && (r->flags & PWD_COLMODE_MASK) && r->secondCol < 1) {
        Report(kSrcLoad, 0xD005);
        return 0;
    }
    if (!active || !(r->flags & PWD_FROM_FILE)) return 0;
    Qst_ClosePwdValues(r, 0);
    int result = OpenValueFile(r);
    int64_t size = result ? 0 : r->file->Size();
    if (result == 0 && size < 1) result = -1;
    std::vector<Entry> added;
    bool replace = false;
    if (result == 0) {
        // valueCol selects the format: 1 or more is a column of a delimited file, 0 a plain list,
        // and below 0 a PIN file.
        if (r->valueCol >= 1) {
            result = ReadDelimited(r, &added, badRecord);
        } else if (r->valueCol < 0) {
            // A PIN file replaces the list by its records.
            result = Pin_ReadPinFile(r, 1);
            replace = true;
            // The PIN reader fills the record's own tables. They are copied out here, so that
            // StoreEntries can sort them and drop duplicates as for the other formats.
            if (result == 0 && !Pending()) added = HeldEntries(r);
        } else if (!MapValueFile(r)) {
            Report(kSrcLoad, 0xD011);
        } else {
            result = ReadPlainList(r, reinterpret_cast<const char*>(r->view),
                                   int32_t(std::min<int64_t>(size, INT32_MAX)), &added, badRecord);
        }
    }
    if (result == 0 && !Pending()) {
        // Only the new values are folded; held ones keep the form they were stored in.
        if (r->flags & PWD_NO_CASE)
            for (Entry& e : added)
                FoldInPlace(e.value);
        // With keep set, a file without values leaves the held list as it was, because the tables
        // have not been touched yet.
        if (added.empty() && !replace) result = -1;
    }
    if (result == 0 && !Pending()) {
        Pin_ProgressStage("Reading Passwords", int32_t(added.size()));
        // For a PIN file the held entries are the same records as the added ones, so using both
        // would count each as a duplicate.
        std::vector<Entry> held = replace ? std::vector<Entry>() : HeldEntries(r);
        if (replace) EmptyList(r);
        bool withSecond = !join && (r->second || r->secondCol > 0 ||
                                    std::any_of(added.begin(), added.end(),
                                                [](const Entry& e) { return !e.second.empty(); }));
        StoreEntries(r, std::move(held), std::move(added), minThirdWidth, withSecond);
    }
    Qst_ClosePwdValues(r, 0);
    if (Pending()) Enter(kSrcLoad);
    return result;
}

// Moves the tables with their counts and widths, but not the settings such as flags and columns.
// Taking from itself is refused, since the first step would free the tables about to be moved.
void Qst_TakePwdValues(PWD_QST* to, PWD_QST* from) {
    if (!to || !from || to == from) return;
    EmptyList(to);
    to->values = from->values;
    to->status = from->status;
    to->second = from->second;
    to->third = from->third;
    to->count = from->count;
    to->duplicates = from->duplicates;
    to->shortest = from->shortest;
    to->longest = from->longest;
    to->secondLongest = from->secondLongest;
    to->thirdLongest = from->thirdLongest;
    // The pointers must be cleared before EmptyList, which would otherwise free the tables now
    // held by the target.
    from->values = from->status = from->second = from->third = nullptr;
    EmptyList(from);
}

// Replaces the list from memory whatever the active flag says. The old values go first, so a
// failed read leaves an empty list.
int Qst_LoadPwdList(PWD_QST* r, const char* data, int32_t size, int32_t* badRecord) {
    if (Enter(kSrcLoad)) return 0;
    if (!r) {
        Report(kSrcLoad, 0xD003);
        return 0;
    }
    EmptyList(r);
    std::vector<Entry> added;
    int result = ReadPlainList(r, data, size, &added, badRecord);
    if (result) return result;
    if (r->flags & PWD_NO_CASE)
        for (Entry& e : added)
            FoldInPlace(e.value);
    if (added.empty()) return -1;
    StoreEntries(r, {}, std::move(added), 0, false);
    if (Pending()) Enter(kSrcLoad);
    return 0;
}

// Typed text is folded the same way as the list when matching ignores case,
// so that a list held in upper case accepts what the respondent types.
int Qst_MatchPwdValue(const PWD_QST* r, const char* text) {
    if (!r || !text) return 0;
    bool noCase = (r->flags & PWD_NO_CASE) != 0;
    if (r->flags & PWD_FROM_FILE) {
        if (!r->values || r->count < 1) return 0;
        // Only the typed text is folded here, because the list was folded when loaded. Changing
        // PWD_NO_CASE therefore calls for a new load.
        std::string key = noCase ? Folded(text) : std::string(text);
        // Lengths outside the stored range cannot match, which spares the search.
        if (int(key.size()) < r->shortest || int(key.size()) > r->longest) return 0;
        size_t w = size_t(r->longest) + 1;
        int32_t lo = 0, hi = r->count - 1;
        // In A1, B2, C3 the key C3 is compared with row 1 first, then lo becomes 2 and row 2
        // matches.
        while (lo <= hi) {
            int32_t mid = lo + (hi - lo) / 2;
            int c = std::strcmp(r->values + size_t(mid) * w, key.c_str());
            if (c == 0) return 1;
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return 0;
    }
    const char* fixed = r->text ? r->text : "";
    // The fixed text is stored as entered, so both sides are folded here, unlike in the list
    // search.
    return noCase ? Folded(fixed) == Folded(text) : std::strcmp(fixed, text) == 0;
}

int Qst_PwdQstEqual(const PWD_QST* a, const PWD_QST* b) {
    bool aOn = a && (a->flags & PWD_ACTIVE), bOn = b && (b->flags & PWD_ACTIVE);
    // Two questions that are missing or inactive count as equal, whatever their other settings;
    // one active and one inactive do not.
    if (!aOn || !bOn) return aOn == bOn;
    // The mask compares flag bits 1 to 5. Loaded values are not compared at all, so two records
    // can be equal with only one of them loaded.
    if (((a->flags ^ b->flags) & 0x3E) || a->question != b->question) return 0;
    if (std::strcmp(a->text ? a->text : "", b->text ? b->text : "") != 0) return 0;
    // Equal fixed-value settings are equal; a value file also needs the same
    // column and cleaning-slot exceptions.
    if (!(a->flags & PWD_FROM_FILE)) return 1;
    return a->valueCol == b->valueCol && IgnoreBitsEqual(a->ignore, b->ignore);
}

int Qst_PwdIgnoresSlot(const PWD_QST* r, int slot) {
    if (!r || slot < 0 || slot > 128) return 0;
    // Slot 10 is bit 2 of byte 1, and slot 128 is bit 0 of byte 16, the last one used. Slots out
    // of range count as not ignored.
    return (r->ignore[slot / 8] >> (slot % 8)) & 1;
}
