// Scanned import files: indexing, field reads and the sequential readers.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/files.h"
#include "tests/util_ptc/util_fixture.h"
#include "util/progress.h"
#include "util/scanfile.h"
#include "util/wins.h"

namespace {

class ScanFileTest : public MappedFileTest {
protected:
    std::string Field(long rcd, int fld, int max = 100, int* result = nullptr) {
        char buf[256];
        // Needs an index from ToDASCII or ToFASCII first. max has to stay below the 256 bytes of
        // buf to leave room for the terminator.
        int r = sf_->GetRcdData(rcd, fld, max, buf);
        if (result) *result = r;
        return buf;
    }
};

TEST_F(ScanFileTest, DelimitedShapes) {
    struct Case {
        const char* name;
        std::string bytes;
        char delim;
        // header 1 lets the first line differ in its field count. It is still counted: a header
        // and two lines give 3 records.
        int max, header;
        int result;
        // On failure, records holds the good records before the fault and failing the number of
        // the bad one, counted from 1; failing is 0 on success.
        long records, failing;
        int fields;
    } cases[] = {
        {"quoted comma", "x,\"a,b\",y\r\nz,w,v\r\n", ',', 100, 0, 0, 2, 0, 3},
        {"doubled quote", "\"a\"\"b\",c\r\n", ',', 100, 0, 0, 1, 0, 2},
        {"letter after closing quote", "\"ab\"c,\r\n", ',', 100, 0, 8, 0, 1, 0},
        {"quote inside a field", "ab\"c\",d\r\n", ',', 100, 0, 8, 0, 1, 0},
        {"unbalanced quotes", "a,b\r\nc,\"d\r\n", ',', 100, 0, 8, 1, 2, 0},
        {"line end inside quotes", "\"a\r\nb\",c\r\nd,e\r\n", ',', 100, 0, 0, 2, 0, 2},
        {"LF line in a CR LF file", "a,b\r\nc,d\ne,f\r\n", ',', 100, 0, 21, 1, 2, 0},
        {"header of 3 over 4 fields", "n1,n2,n3\r\n1,2,3,4\r\n5,6,7,8\r\n", ',', 100, 1, 0, 3, 0,
         4},
        {"the same without the flag", "n1,n2,n3\r\n1,2,3,4\r\n5,6,7,8\r\n", ',', 100, 0, 10, 1, 2,
         0},
        {"another field count", "a,b\r\nc\r\n", ',', 100, 0, 10, 1, 2, 0},
        {"field above the maximum", "abc,de\r\nabcd,e\r\n", ',', 3, 0, 10, 1, 2, 0},
        // The last record of a CR LF file may lack its line end.
        {"last record without line end", "a,b\r\nc,d", ',', 100, 0, 0, 2, 0, 2},
        {"Ctrl-Z ends the data", "a,b\r\nc,d\r\n\x1a rest,,,", ',', 100, 0, 0, 2, 0, 2},
        {"CR line ends", "a,b\rc,d\r", ',', 100, 0, 0, 2, 0, 2},
        {"LF CR line ends", "a,b\n\rc,d\n\r", ',', 100, 0, 0, 2, 0, 2},
        {"tab delimited", "a\tb\t\r\nc\t\td\r\n", '\t', 100, 0, 0, 2, 0, 3},
        {"blanks around quoted fields", "  \"a\" , b\r\n", ',', 100, 0, 0, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(c.bytes), 0);
        long records = -1, failing = -1;
        short fields = -1;
        // Among the results, 8 is a misplaced or unbalanced quote, 10 a differing field count or a
        // field above the maximum, 21 a line end unlike the first one.
        EXPECT_EQ(sf_->ToDASCII(c.delim, c.max, c.header, &records, &fields, nullptr, &failing),
                  c.result);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(failing, c.failing);
        // The field count is compared on success alone; the 0 in the failing cases is a filler.
        if (c.result == 0) {
            EXPECT_EQ(fields, c.fields);
        }
        // A malformed file is told by the return value and leaves no report.
        EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
    }
}

TEST_F(ScanFileTest, DelimitedFields) {
    // Three records of three fields. The line break inside the last field of the second record
    // does not end it.
    ASSERT_EQ(Open("x,\"a,b\",y\r\n\"q\"\"r\" ,  s ,\"1\r\n2\"\r\nlong,\"\",\r\n"), 0);
    long records;
    short fields;
    ASSERT_EQ(sf_->ToDASCII(',', 100, 0, &records, &fields, nullptr, nullptr), 0);
    ASSERT_EQ(records, 3);
    EXPECT_EQ(Field(1, 2), "a,b");
    EXPECT_EQ(Field(1, 3), "y");
    EXPECT_EQ(Field(1, 1), "x"); // back to the start of the record
    // The outer quotes go and the doubled one becomes single. Field gives the value, while
    // CopyRcdData below gives the raw bytes.
    EXPECT_EQ(Field(2, 1), "q\"r");
    EXPECT_EQ(Field(2, 2), "s "); // leading blanks only are skipped
    EXPECT_EQ(Field(2, 3), "1\r\n2");
    EXPECT_EQ(Field(3, 2), "");
    // The delimiter at the end of the line opens one more field, which is empty.
    EXPECT_EQ(Field(3, 3), "");
    int r = 9;
    EXPECT_EQ(Field(1, 5, 100, &r), ""); // a field the record does not have
    // A missing field is not an error: the text is empty and the result 0, the same as for an
    // empty field.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Field(3, 1, 2, &r), "lo");
    // -1 tells that the value was cut at the maximum; a record past the last one gives 5.
    EXPECT_EQ(r, -1);
    EXPECT_EQ(Field(4, 1, 100, &r), "");
    EXPECT_EQ(r, 5);

    char buf[32];
    EXPECT_EQ(sf_->CopyRcdData(2, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "\"q\"\"r\" ,  s ,\"1\r\n2\"");
    // Record 1 has 9 characters, so 10 bytes just hold it with its terminator.
    EXPECT_EQ(sf_->CopyRcdData(1, buf, 10), 0);
    EXPECT_STREQ(buf, "x,\"a,b\",y");
    EXPECT_EQ(sf_->CompRcdData(1, "x,\"a,b\",y", -1), 0);
    // A text that is just the beginning of the record does not count as equal.
    EXPECT_EQ(sf_->CompRcdData(1, "x,\"a,b\"", -1), -1);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
    // Record 2 is 19 characters long and needs 20 bytes. The call returns 0 as on success, so the
    // failure shows in the error list alone.
    EXPECT_EQ(sf_->CopyRcdData(2, buf, 19), 0); // no room for the terminator
    EXPECT_EQ(Errors(), (ErrList{{0x192D, 0xD005}}));
}

// Many records of 20 fields, some quoted, read back field by field.
TEST_F(ScanFileTest, GeneratedFileReadsBack) {
    std::string bytes;
    // Values follow from row and column, so they can be checked without a stored copy. For r 1 and
    // f 10 it is 101, and as 11 divides r + f it becomes 101,q"x.
    auto value = [](int r, int f) {
        std::string v = std::to_string(r * 31 + f * 7);
        if ((r + f) % 11 == 0) v += ",q\"x";
        // Replaces the value with a run of one letter, up to 20 + 16 = 36 long, well below the
        // maximum of 100 used for indexing and reading.
        if ((r * f) % 13 == 5) v.assign(size_t(f + r % 17), 'a' + char(f));
        return v;
    };
    for (int r = 1; r <= 700; ++r) {
        for (int f = 1; f <= 20; ++f) {
            std::string v = value(r, f);
            // A value with a delimiter or quote must be quoted with its quotes doubled: 101,q"x is
            // written as "101,q""x".
            if (v.find_first_of(",\"") != std::string::npos) {
                std::string q = "\"";
                for (char ch : v)
                    q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                v = q + "\"";
            }
            bytes += v;
            bytes += f < 20 ? "," : "\r\n";
        }
    }
    ASSERT_EQ(Open(bytes), 0);
    long records;
    short fields;
    ASSERT_EQ(sf_->ToDASCII(',', 100, 0, &records, &fields, nullptr, nullptr), 0);
    ASSERT_EQ(records, 700);
    ASSERT_EQ(fields, 20);
    for (int r = 1; r <= 700; ++r)
        for (int f = 1; f <= 20; ++f)
            ASSERT_EQ(Field(r, f), value(r, f)) << r << "," << f;
    // Column by column, each column twice (as a pooled answer's column is
    // read for its pool, then for its cells), then an earlier column again:
    // the places the records keep give the same fields.
    for (int f = 1; f <= 20; ++f)
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 1; r <= 700; ++r)
                ASSERT_EQ(Field(r, f), value(r, f)) << r << "," << f << " pass " << pass;
    // Going back to an earlier column after the last one must not depend on where the previous
    // read stopped.
    for (int r = 1; r <= 700; ++r)
        ASSERT_EQ(Field(r, 7), value(r, 7)) << r;
}

// Indexing takes whole blocks of common records at once when the maximum field
// length allows (64 or more); with 63 every record goes through the careful
// scan. Files of short fields with faults here and there must index the same.
TEST_F(ScanFileTest, BlockScanAgreesWithCarefulScan) {
    // A fixed seed gives the same files on each run, so a round number in a failure can be
    // reproduced.
    uint32_t seed = 12345;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper 16 bits are used, so n must not be 0 and results stay below 65536.
        return (seed >> 16) % n;
    };
    static const char* const kFaults[] = {" ",  "\"",     "\n",   "\r\n",  "\r",  ",",
                                          "\t", "x\"\"y", "\x1a", "\"\" ", "\n\r"};
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const bool lfOnly = round % 3 == 0;
        const int fields = 1 + int(rnd(6));
        const int records = 20 + int(rnd(100));
        for (int r = 0; r < records; ++r) {
            for (int f = 0; f < fields; ++f) {
                if (f) bytes += ',';
                int len = int(rnd(12));
                std::string v;
                for (int k = 0; k < len; ++k)
                    v += "ab9 ,"[rnd(5)];
                // A value with a comma has to be quoted; one in four others is quoted as well.
                if (rnd(4) == 0 || v.find(',') != std::string::npos) {
                    std::string q = "\"";
                    // Inside quotes some blanks turn into doubled quotes, and one field in eight
                    // ends with a line end, so both scans meet these as valid data.
                    for (char c : v)
                        q += c == ' ' && rnd(6) == 0 ? std::string("\"\"") : std::string(1, c);
                    if (rnd(8) == 0) q += "\r\n";
                    v = q + "\"";
                } else if (!v.empty() && v[0] == ' ') {
                    // An unquoted field does not start with a blank in the undamaged file; such
                    // blanks come in as faults.
                    v[0] = 'c';
                }
                bytes += v;
            }
            bytes += lfOnly ? "\n" : "\r\n";
        }
        // Faults anywhere, and next to quotes where the rules are subtle.
        int faults = int(rnd(3));
        for (int k = 0; k < faults; ++k) {
            // The file has at least 20 line ends, so the size passed to rnd is not 0.
            size_t at = rnd(uint32_t(bytes.size()));
            size_t quote = bytes.find('"', at);
            // Half the time the fault moves to the next quote, just before or just after it.
            if (rnd(2) && quote != std::string::npos) at = quote + rnd(2);
            // One time in three a plain z goes in, which often leaves the file valid. The 11 must
            // match the number of entries in kFaults.
            bytes.insert(at, rnd(3) ? kFaults[rnd(11)] : "z");
        }
        ASSERT_EQ(Open(bytes), 0);
        long r1 = -1, r2 = -1, f1 = -1, f2 = -1;
        short n1 = -1, n2 = -1;
        int c1 = sf_->ToDASCII(',', 63, round % 5 == 0, &r1, &n1, nullptr, &f1);
        // Copied because the second ToDASCII builds the index anew in the same object.
        std::vector<int32_t> index1(sf_->m_pIndex, sf_->m_pIndex + sf_->m_nIndex);
        int c2 = sf_->ToDASCII(',', 64, round % 5 == 0, &r2, &n2, nullptr, &f2);
        std::vector<int32_t> index2(sf_->m_pIndex, sf_->m_pIndex + sf_->m_nIndex);
        // Files that fail must agree too: same result, same failing record and same index up to
        // that point.
        ASSERT_EQ(c1, c2) << round;
        ASSERT_EQ(r1, r2) << round;
        ASSERT_EQ(f1, f2) << round;
        ASSERT_EQ(n1, n2) << round;
        ASSERT_EQ(index1, index2) << round;
        ASSERT_EQ(mv()->ErrStat_HowMany(), 0);
    }
}

TEST_F(ScanFileTest, FixedWidth) {
    long records, failing;
    short shortest;
    ASSERT_EQ(Open("abcd\r\nefgh\r\nijkl"), 0);
    ASSERT_EQ(sf_->ToFASCII(&records, &shortest, nullptr, &failing), 0);
    EXPECT_EQ(records, 3);
    EXPECT_EQ(shortest, 4);
    // For fixed width the second argument is a column counted from 1 and the third a width: "efgh"
    // from column 2 for 2 gives "fg".
    EXPECT_EQ(Field(2, 2, 2), "fg");
    EXPECT_EQ(Field(3, 3, 10), "kl"); // never past the record
    ASSERT_EQ(Open("abcd\r\nefg\r\nhijk\r\n"), 0);
    // The records are 4, 3 and 4 long. A shorter one in the middle is refused, while the shorter
    // last one below is accepted.
    EXPECT_EQ(sf_->ToFASCII(&records, &shortest, nullptr, &failing), 10);
    EXPECT_EQ(failing, 2);
    ASSERT_EQ(Open("ab\ncd\nx\x1a"), 0);
    EXPECT_EQ(sf_->ToFASCII(&records, &shortest, nullptr, &failing), 0);
    EXPECT_EQ(records, 3);
    EXPECT_EQ(shortest, 1);
}

TEST_F(ScanFileTest, SequentialReaders) {
    const char raw[] = "\x03\x00"
                       "abc\x05\x00xy\x9c\x00\x00\x00";
    // 13 bytes: a two-byte length 3 and "abc", then length 5 at offset 5, and from 9 a four-byte
    // number 0x9C with its low byte first.
    ASSERT_EQ(Open(std::string(raw, sizeof raw - 1)), 0);
    char buf[8];
    int len = -1;
    uint32_t cs = 0;
    EXPECT_EQ(sf_->FileReadSizedRcd(buf, &len, 5, &cs), 0);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    // The sum covers the length bytes as well as the data.
    EXPECT_EQ(cs, 3u + 'a' + 'b' + 'c');
    // The record at offset 5 gives its length as 5, above the maximum 4; len is set to 0.
    EXPECT_EQ(sf_->FileReadSizedRcd(buf, &len, 4, &cs), 3); // longer than the maximum
    EXPECT_EQ(len, 0);
    EXPECT_EQ(sf_->RePos(12), 0);
    // One byte is left at offset 12, too few even for the length.
    EXPECT_EQ(sf_->FileReadSizedRcd(buf, &len, 8, nullptr), 5); // the data ends first
    EXPECT_EQ(sf_->RePos(9), 0);
    EXPECT_EQ(sf_->FileReadCS(0x9C), 0);
    // The first read moved the position past the last byte, so nothing is left to compare. A
    // differing number gives 3, hence the RePos calls between.
    EXPECT_EQ(sf_->FileReadCS(0x9C), 5);
    EXPECT_EQ(sf_->RePos(9), 0);
    EXPECT_EQ(sf_->FileReadCS(0x9D), 3);

    uint32_t sum = 0;
    char out[6];
    EXPECT_EQ(sf_->RePos(9), 0);
    // Four of the six bytes asked for exist. They are still copied and summed, and a zero follows
    // them, although the result is 5.
    EXPECT_EQ(sf_->GetNextData(6, out, &sum), 5);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(sum, 0x9Cu);
    // Offset 13 equals the size and is already past the end; the last valid offset is 12.
    EXPECT_EQ(sf_->RePos(13), 5);
    EXPECT_EQ(sf_->RePos(-1), 1);

    char* p = nullptr;
    EXPECT_EQ(sf_->GetBuffPtr(13, &p), 5);
    EXPECT_EQ(sf_->GetBuffPtr(-1, &p), 1);
    EXPECT_EQ(sf_->GetBuffPtr(2, &p), 0);
    EXPECT_EQ(*p, 'a');
    EXPECT_EQ(sf_->GetBuffPtr(7, nullptr), 7);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);

    ASSERT_EQ(Open("ab\r\n\r\ncd\x1a"
                   "ef"),
              0);
    long pos = 0;
    EXPECT_EQ(sf_->GetNextLine(&pos, &p, &len), 1);
    // A line comes with its line end, and the empty line after it is taken along.
    EXPECT_EQ(std::string(p, size_t(len)), "ab\r\n\r\n");
    EXPECT_EQ(sf_->GetNextLine(&pos, &p, &len), 1);
    EXPECT_EQ(std::string(p, size_t(len)), "cd");
    // Ctrl-Z ended the data after "cd", so "ef" is not returned and the pointer is set to null.
    EXPECT_EQ(sf_->GetNextLine(&pos, &p, &len), 0);
    EXPECT_EQ(p, nullptr);
}

TEST_F(ScanFileTest, EmptyAndChangedFiles) {
    // An empty file gives 15, yet an object is made, and indexing it finds 0 records without
    // failing.
    EXPECT_EQ(Open(""), 15);
    ASSERT_NE(sf_, nullptr);
    long records = -1;
    short fields = -1;
    EXPECT_EQ(sf_->ToDASCII(',', 10, 0, &records, &fields, nullptr, nullptr), 0);
    EXPECT_EQ(records, 0);
    // Returns 0 although it refuses: a holder that already points to an object is left alone and
    // the error is reported.
    EXPECT_EQ(CreateSF(&sf_, nullptr), 0); // the holder is taken
    EXPECT_EQ(Errors(), (ErrList{{0x1920, 0xD005}}));
    ClearErrors();
    SCANFILE* other = nullptr;
    // With no file name the result is also 15, but no object is made.
    EXPECT_EQ(CreateSF(&other, nullptr), 15);
    EXPECT_EQ(other, nullptr);

    // A file that grows after it was mapped is not indexed.
    ASSERT_EQ(Open("a,b\r\n"), 0);
    pbase::File w;
    // The file is changed through its path while sf_ still has it open.
    ASSERT_TRUE(w.Open(path_, pbase::OpenMode::ReadWrite));
    w.Seek(0, pbase::SeekFrom::End);
    ASSERT_TRUE(w.Write("c,d\r\n", 5));
    w.Close();
    EXPECT_EQ(sf_->ToDASCII(',', 10, 0, &records, &fields, nullptr, nullptr), 5);

    // Reading an unindexed file is refused.
    ASSERT_EQ(Open("a,b\r\n"), 0);
    char buf[8];
    // GetRcdData needs an index first; the refusal is reported from two sources.
    EXPECT_EQ(sf_->GetRcdData(1, 1, 5, buf), 0);
    EXPECT_EQ(Errors(), (ErrList{{0x1926, 0xD011}, {0x1927, 0xD011}}));
}

// The progress window's side: the notices it gets and the title it shows.
struct ProgressLog {
    // starts counts progress messages with a nonzero wParam, notices those with 0. The log is
    // global because the hooks below are lambdas without captures.
    int starts = 0, notices = 0, cursors = 0;
    std::string caption;
} gLog;

TEST_F(ScanFileTest, ProgressOnlyForLargerFiles) {
    WINS_SYSTEM sys{};
    sys.SendMessage = [](MV_HWND, uint32_t msg, uintptr_t wParam, intptr_t) -> intptr_t {
        if (msg == MV_WM_PROGRESS) (wParam ? gLog.starts : gLog.notices)++;
        return 0;
    };
    sys.SetWindowText = [](MV_HWND, const char* text) {
        gLog.caption = text;
        return 1;
    };
    // The address of the log serves as a cursor handle that is not null.
    sys.LoadCursor = [](MV_HINSTANCE, const char*) { return MV_HCURSOR(&gLog); };
    sys.SetCursor = [](MV_HCURSOR c) {
        ++gLog.cursors;
        return c;
    };
    Wins_SetSystem(&sys);
    // The library's progress object, bound to its window.
    FILE_PROGRESS progress;
    int window = 0, owner = 0;
    // The instance is started again so that it takes the progress object of this test.
    mv()->ExitInstance();
    ASSERT_EQ(mv()->InitInstance(nullptr, nullptr, &progress, "test"), 1);
    progress.Initialize(&window);

    long records;
    short fields;
    std::string small;
    while (small.size() < 4000)
        small += "1234,5678\r\n";
    // Each line has 11 bytes, so 3993 cuts after 363 whole records and the file stays valid.
    ASSERT_EQ(Open(small.substr(0, 3993)), 0);
    ASSERT_EQ(sf_->ToDASCII(',', 10, 0, &records, &fields, &owner, nullptr), 0);
    // An owner window is passed, but a file this small sends nothing.
    EXPECT_EQ(gLog.starts + gLog.notices, 0);
    std::string big;
    while (big.size() < 200000)
        big += "1234,5678\r\n";
    ASSERT_EQ(Open(big), 0);
    ASSERT_EQ(sf_->ToDASCII(',', 10, 0, &records, &fields, &owner, nullptr), 0);
    EXPECT_EQ(gLog.starts, 1);
    EXPECT_GE(gLog.notices, 2); // values, then the end
    EXPECT_EQ(gLog.caption, "Indexing");
    // The progress must be ended once indexing is done, or the next file could not start it
    // afresh.
    EXPECT_EQ(progress.IsStarted(), 0);
    std::string posts;
    while (posts.size() < 20000)
        posts += "Q1S1R=1&Q1S2T=a+b\r\n";
    ASSERT_EQ(Open(posts), 0);
    ASSERT_EQ(sf_->ToHTML(&records, &fields, nullptr, &owner, nullptr, 2000, 999, 255), 0);
    // The counter runs on from the delimited file: 20007 bytes of form data are enough for a
    // second start.
    EXPECT_EQ(gLog.starts, 2);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
    // sys is a local variable, so it must be taken out before it goes out of scope.
    Wins_SetSystem(nullptr);
}

} // namespace
