// Finding the files of a batch: the other data files of the chosen file's
// collection in its folder, grouped into Wexform page-file sets, sorted, and
// marked when the project's import history names them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/docwnd.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange_ui/batch_imp.h"
#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pagelist.h"
#include "project/project.h"
#include "project/projhist.h"
#include "util/morvell_util.h"

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(pbase::Cp1252Upper(uint8_t(c)));
    return s;
}

// Bytes go through uint8_t, so accented letters compare as unsigned Windows-1252 codes. The ending
// zero takes part in the comparison, so a name that is a prefix of the other sorts first: "ab"
// against "ABC" gives 0 minus 'C', a negative result.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int x = pbase::Cp1252Upper(uint8_t(*a)), y = pbase::Cp1252Upper(uint8_t(*b));
        if (x != y || x == 0) return x - y;
    }
}

// The length test comes first, so a range running past the end of the string answers false and is
// not read.
bool AllDigits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(uint8_t(s[i]))) return false;
    return true;
}

// Batch_WexformName calls this on runs of at most four characters that AllDigits has already
// passed, so atoi sees neither stray text nor an overflow.
int Number(const std::string& s, size_t from, size_t count) {
    return std::atoi(s.substr(from, count).c_str());
}

// The page files of a Wexform questionnaire.
int WebPageCount(const DOCUMENT* d) {
    if (!d) return 0;
    // The page count of the page list takes precedence; the document's own pageCount serves only
    // when there is no list.
    if (const PAGE_LIST* l = Doc_GetPageList(d)) return l->pages;
    return d->pageCount;
}

// Pages count from 1 and are packed eight to a byte: page 10 gives index 9, so bit 1 of byte 1. A
// number outside 1 to kBatchPageMax is dropped silently, which lets callers pass a page straight
// from a file name.
void SetPage(BATCH_FILE_ENTRY& e, int page) {
    if (page >= 1 && page <= kBatchPageMax)
        e.pages[(page - 1) / 8] |= uint8_t(1u << ((page - 1) % 8));
}

bool HasPage(const BATCH_FILE_ENTRY& e, int page) {
    // The & binds tighter than &&, so the range tests run first and keep the index inside the
    // array.
    return page >= 1 && page <= kBatchPageMax && (e.pages[(page - 1) / 8] >> ((page - 1) % 8)) & 1;
}

int64_t Tenths(const DATETIME_ANS& t) {
    return Scale_DateTimeToTenths(&t);
}

// The file's last-write time as the list keeps it.
void TakeFileTime(BATCH_FILE_ENTRY& e, uint64_t fileTime) {
    MV_FILETIME ft{uint32_t(fileTime & 0xFFFFFFFFu), uint32_t(fileTime >> 32)};
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    SplitFileTime(&ft, &day, &month, &year, &hour, &minute, &second, 0);
    // The month range test guards the MonthAbbrev lookup; a month outside 1 to 12 leaves the name
    // blank.
    std::snprintf(e.timeText, sizeof e.timeText, "%s %d, %d %02d:%02d:%02d",
                  month >= 1 && month <= 12 ? MonthAbbrev[month] : "", day, year, hour, minute,
                  second);
    Scale_PutAns(&e.time, 0, 0, false);
    Scale_SetDate(&e.time, day, month, year);
    Scale_SetTime(&e.time, hour, minute, second, 0, 0);
}

} // namespace

const char* Batch_Caption(int kind) {
    switch (kind) {
    case IMP_KIND_TYPEWELL:
        return "Typewell Batch Import";
    case IMP_KIND_WEBFORM:
        return "Wexform Batch Import";
    case IMP_KIND_POLLMARK:
        return "PML Batch Import";
    case IMP_KIND_DISKVANE:
        return "Diskvane Batch Import";
    case IMP_KIND_OPTIREAD:
        return "Optiread Batch Import";
    default:
        return "Batch Import";
    }
}

// Parses backwards from the last underscore, so the leading part may itself contain underscores.
// "Survey_20240315_142530_12" gives the set "Survey_20240315_142530" and page 12. Both outputs may
// be null and are written only when the whole name passes. Page 0 is accepted here; the caller
// judges the page range.
bool Batch_WexformName(const std::string& name, std::string* set, int* page) {
    // From the end: "_" and 1 to 4 page digits, "_HHMMSS", "_YYYYMMDD".
    size_t us = name.rfind('_');
    if (us == std::string::npos) return false;
    const size_t digits = name.size() - us - 1;
    if (digits < 1 || digits > 4 || !AllDigits(name, us + 1, digits)) return false;
    // The date and time with their two underscores take 16 characters before the page's
    // underscore; with fewer, the subtractions below would wrap around. In the example above us is
    // 22, so the time starts at 16 and the date at 7.
    if (us < 16) return false;
    const size_t time = us - 6, date = us - 15;
    if (name[us - 7] != '_' || name[date - 1] != '_' || !AllDigits(name, time, 6) ||
        !AllDigits(name, date, 8))
        return false;
    DATETIME_ANS v{};
    // Digits alone are not enough: a date or time that the setters refuse also disqualifies the
    // name. v is scratch and is not handed back.
    if (!Scale_SetDate(&v, Number(name, date + 6, 2), Number(name, date + 4, 2),
                       Number(name, date, 4)) ||
        !Scale_SetTime(&v, Number(name, time, 2), Number(name, time + 2, 2),
                       Number(name, time + 4, 2), 0, 0))
        return false;
    if (set) *set = name.substr(0, us);
    if (page) *page = Number(name, us + 1, digits);
    return true;
}

// Accepts a name ending in a bracketed part of exactly 13 or 17 characters, whose content is not
// examined. The base keeps the opening bracket, so "Poll[1234567890123]" gives "Poll[" and the
// listing pattern matches only names with a bracket at that place.
bool Batch_DiskvaneName(const std::string& name, std::string* base) {
    if (name.empty() || name.back() != ']') return false;
    const size_t open = name.rfind('[');
    if (open == std::string::npos) return false;
    const size_t id = name.size() - open - 2;
    if (id != 13 && id != 17) return false;
    if (base) *base = name.substr(0, open + 1);
    return true;
}

// Binary search for the first entry not less than the given one. The result is the matching index
// when found is true, otherwise the place to insert so that the list stays sorted. The list must
// have been built with the same kind, because the kind selects the order: Wexform sets by name
// alone, other kinds by file time and then name.
int Batch_FindEntry(const BATCH_FILE_LIST& list, int kind, const char* name,
                    const DATETIME_ANS& time, bool* found) {
    auto less = [&](const BATCH_FILE_ENTRY& e) {
        if (kind == IMP_KIND_WEBFORM) return CompareNoCase(e.name, name) < 0;
        const int64_t a = Tenths(e.time), b = Tenths(time);
        return a != b ? a < b : CompareNoCase(e.name, name) < 0;
    };
    int lo = 0, hi = int(list.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (less(list[size_t(mid)]))
            lo = mid + 1;
        else
            hi = mid;
    }
    bool same = false;
    if (lo < int(list.size())) {
        const BATCH_FILE_ENTRY& e = list[size_t(lo)];
        // The time is ignored for Wexform sets, whose entries never receive a file time.
        same = CompareNoCase(e.name, name) == 0 &&
               (kind == IMP_KIND_WEBFORM || Tenths(e.time) == Tenths(time));
    }
    if (found) *found = same;
    return lo;
}

// Looks for the entry's name inside the file name of each history import, ignoring case. A
// substring test is needed because the entry carries no extension and, for a Wexform set, no page
// number. A missing project, history or import list counts as not imported.
bool CAskBatch::LookInHistory(const BATCH_FILE_ENTRY& e) const {
    PROJECT* p = Proj_Get();
    PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
    if (!h || !h->imports) return false;
    std::string name = e.name;
    // Removes the " Set" that FindBatchFiles appended for display; "Survey_20240315_142530 Set"
    // can then match an imported "Survey_20240315_142530_1.sdh".
    if (kind_ == IMP_KIND_WEBFORM && name.size() >= 4) name.resize(name.size() - 4);
    name = Upper(name);
    if (name.empty()) return false;
    for (int32_t i = 0; i < h->importCount; ++i) {
        // The name part of the history's file.
        const char* text = h->imports[i].text;
        if (text &&
            Upper(pbase::PathName(pbase::PathFromStored(text))).find(name) != std::string::npos)
            return true;
    }
    return false;
}

// Picks the questionnaire a Wexform file belongs to and sets targetQstnr_ and expectedPages_. A
// single questionnaire with web settings is taken without opening the file; with two or more, the
// file has to name its own. Answers 0 with the message filled on failure.
int CAskBatch::FindTarget(std::string* message) {
    const char* path = path_.c_str();
    const std::string unknown =
        logtext::Fmt("Unable to identify a Wexform questionnaire matching the file %s.", path);
    DOC_LIST* docs = App_DocList();
    int n = 0, found = 0, target = -1;
    bool ambiguous = false;
    while (docs && Proj_NextDoc(docs, &n, DOC_QSTNR)) {
        if (!Doc_WebSettings(Proj_GetDoc(docs, n))) continue;
        // The second candidate settles that the choice is ambiguous, so the search stops there.
        if (found++) {
            ambiguous = true;
            break;
        }
        target = n;
    }
    if (ambiguous) {
        // The page file names its questionnaire in its first posts.
        target = -1;
        pbase::File f;
        // The comma expression stores the message and then returns 0.
        if (!f.Open(path_, pbase::OpenMode::Read)) return *message = unknown, 0;
        std::string head(32000, '\0');
        const int64_t got = f.Read(head.data(), head.size());
        if (got < 0) {
            *message = logtext::Fmt("Error encountered while reading the file %s.", path);
            return 0;
        }
        // Cuts the buffer to the bytes actually read, so the search does not run over the zero
        // filler of a short file.
        head.resize(size_t(got));
        const size_t at = Upper(head).find("&FDOC=");
        if (at != std::string::npos) {
            size_t i = at + 6;
            long v = 0;
            // Digits are read until another character or until v reaches 100000, so at most 999999
            // results and v cannot overflow. "&fdoc=12&" gives 12; no digits or a zero leave the
            // target unset.
            while (i < head.size() && std::isdigit(uint8_t(head[i])) && v < 100000)
                v = v * 10 + (head[i++] - '0');
            if (v >= 1) target = int(v);
        }
    }
    if (target < 1) return *message = unknown, 0;
    targetQstnr_ = target;
    const DOCUMENT* d = docs ? Proj_GetDoc(docs, target) : nullptr;
    // A number that is not a questionnaire's leaves 0 expected pages, which makes every page found
    // count as outside the range.
    expectedPages_ = d && Doc_Kind(d) == DOC_QSTNR ? WebPageCount(d) : 0;
    return 1;
}

// Checks the chosen file's name, derives a listing pattern from it, and builds entries_ in sorted
// order from the matching files of the folder. Answers 1 when there is something to import;
// otherwise 0 with the reason in message. All results of an earlier search are reset first.
int CAskBatch::FindBatchFiles(int kind, const char* path, CBatchImp* batch, std::string* message) {
    std::string none;
    // A caller that passes no message gets a local one, so the code below can write without
    // testing.
    if (!message) message = &none;
    message->clear();
    entries_.clear();
    before_ = expectedPages_ = mostPages_ = acceptIrregular_ = 0;
    targetQstnr_ = -1;
    kind_ = kind;
    path_ = path ? path : "";
    if (path_.size() >= size_t(kPathMax)) path_.resize(kPathMax - 1);
    batch_ = batch;
    folder_ = pbase::PathFolder(path_);
    const std::string file = pbase::PathName(path_);
    const std::string ext = pbase::PathExtension(file);
    const std::string name = file.substr(0, file.size() - ext.size());
    const char* p = path_.c_str();
    const std::string upExt = Upper(ext);
    std::string base;
    const std::string wexRule =
        logtext::Fmt("The file %s does not conform to the Wexform naming rules.", p);
    const std::string diskRule =
        logtext::Fmt("The file %s does not conform to the Diskvane naming rules.", p);
    switch (kind) {
    case IMP_KIND_TYPEWELL:
        if (upExt != ".SDE") {
            *message =
                logtext::Fmt("The file %s does not have the .sde extension for Typewell.", p);
            return 0;
        }
        break;
    case IMP_KIND_WEBFORM: {
        std::string set;
        if (upExt != ".SDH" || !Batch_WexformName(name, &set, nullptr)) {
            *message = wexRule;
            return 0;
        }
        // Drops "_YYYYMMDD_HHMMSS", which is 16 characters, leaving the collection's common start:
        // "Survey" in the example above. The successful name check guarantees the length.
        base = set.substr(0, set.size() - 16);
        // Must precede the listing, since each page number is judged against expectedPages_.
        if (!FindTarget(message)) return 0;
        break;
    }
    case IMP_KIND_POLLMARK:
        *message =
            upExt != ".PM3"
                ? logtext::Fmt("The file %s does not have the .pml extension for PML 3.0.", p)
                : "Not yet";
        return 0;
    case IMP_KIND_DISKVANE:
        if (upExt != ".SDD" || !Batch_DiskvaneName(name, &base)) {
            *message = diskRule;
            return 0;
        }
        break;
    case IMP_KIND_OPTIREAD:
        *message =
            upExt != ".SDS"
                ? logtext::Fmt("The file %s does not have the .sds extension for Optiread.", p)
                : "Not yet";
        return 0;
    default:
        *message = "Unsupported batch file type.";
        return 0;
    }
    // The listing and the names compare without case, as the platform's
    // wildcard listing does.
    std::vector<pbase::DirEntry> listed;
    // For Typewell the base is empty, so every file with the extension in the folder is listed.
    pbase::ListDir(folder_.empty() ? "." : folder_, base + "*" + ext, listed);
    bool irregular = false;
    for (const pbase::DirEntry& f : listed) {
        if (f.isDir) continue;
        const std::string fext = pbase::PathExtension(f.name);
        if (Upper(fext) != upExt) continue;
        const std::string fname = f.name.substr(0, f.name.size() - fext.size());
        // Zeroing clears the page bits and flags, and leaves the time zero for Wexform entries.
        BATCH_FILE_ENTRY e{};
        int page = 0;
        if (kind == IMP_KIND_WEBFORM) {
            std::string set;
            // One listed file that breaks the naming rule ends the whole search with an empty
            // list.
            if (!Batch_WexformName(fname, &set, &page)) {
                *message = wexRule;
                entries_.clear();
                return 0;
            }
            std::snprintf(e.name, sizeof e.name, "%s Set", set.c_str());
        } else {
            if (kind == IMP_KIND_DISKVANE && !Batch_DiskvaneName(fname, nullptr)) {
                *message = diskRule;
                entries_.clear();
                return 0;
            }
            std::snprintf(e.name, sizeof e.name, "%s", fname.c_str());
            TakeFileTime(e, f.writeTime);
        }
        const bool badPage = kind == IMP_KIND_WEBFORM && (page < 1 || page > expectedPages_);
        if (badPage) irregular = true;
        if (page > mostPages_) mostPages_ = page;
        bool found = false;
        // The index stays valid for the insertion below because nothing changes the list in
        // between.
        const int at = Batch_FindEntry(entries_, kind, e.name, e.time, &found);
        // Later pages of a set only add their bit to the entry of the first page met, so history
        // lookup and selection happen once per set.
        if (found && kind == IMP_KIND_WEBFORM) {
            BATCH_FILE_ENTRY& held = entries_[size_t(at)];
            SetPage(held, page);
            if (badPage) held.flags |= BATCH_EXTRA_PAGES;
            continue;
        }
        if (found) continue;
        if (kind == IMP_KIND_WEBFORM) {
            SetPage(e, page);
            if (badPage) e.flags |= BATCH_EXTRA_PAGES;
        }
        // Files already imported start unselected and are counted in before_; the others start
        // selected.
        if (LookInHistory(e)) {
            e.flags |= BATCH_IN_HISTORY;
            before_++;
        } else {
            e.flags |= BATCH_SELECTED;
        }
        if (entries_.capacity() == entries_.size()) entries_.reserve(entries_.size() + 20);
        entries_.insert(entries_.begin() + at, e);
    }
    // The listing normally includes the chosen file itself, so other kinds need a second entry to
    // make a batch. One Wexform set is enough, as it can hold several pages.
    if (entries_.empty() || (kind != IMP_KIND_WEBFORM && entries_.size() < 2)) {
        *message = logtext::Fmt("Did not find any other files in this directory similar to %s.", p);
        entries_.clear();
        before_ = 0;
        return 0;
    }
    if (kind != IMP_KIND_WEBFORM) return 1;
    bool missing = false;
    // With 3 pages expected and files for pages 1, 2 and 5, page 5 has already set
    // BATCH_EXTRA_PAGES and the absent page 3 sets BATCH_MISSING_PAGES here. One gap is enough to
    // mark a set, hence the break.
    for (BATCH_FILE_ENTRY& e : entries_)
        for (int page = 1; page <= expectedPages_; ++page)
            if (!HasPage(e, page)) {
                e.flags |= BATCH_MISSING_PAGES;
                missing = true;
                break;
            }
    if (irregular || missing) {
        std::string text = logtext::Fmt("%d pages were expected for the target questionnaire %d. ",
                                        expectedPages_, targetQstnr_);
        text += "Instead batch import found one or more file sets have ";
        if (irregular) text += logtext::Fmt("up to %d pages", mostPages_);
        if (irregular && missing) text += " and ";
        if (missing) text += "some missing pages";
        text += "\r\n\r\nSince it is possible that an advanced application may have intentionally "
                "altered the page count, you may override the normal exclusion of these "
                "non-standard sets from the importable ones.";
        text += "\r\n\r\nClick Yes for the import of normal page sets only.  Click No to accept "
                "whatever pages are available.";
        // Only No turns acceptIrregular_ on; any other answer keeps the 0 set at the start. The
        // flags on the entries stay as they are either way, and the search still succeeds.
        if (pui::MessageBox(owner_, text, "Batch Import", pui::kMbYesNo | pui::kMbIconWarning) ==
            pui::kIdNo)
            acceptIrregular_ = 1;
    }
    return 1;
}
