/*
 * Builds a project with one question per scale, loads answers into it from a table of forms, and
 * counts the same table a second way. SetUp must come first, because the other methods use the
 * scale numbers it stores. LoadForms turns the table into the bytes of an answer section, while
 * Csv writes it as text that RunScript passes to a Python script, whose name and value pairs come
 * back as a map. Tests can then compare the tally entries with figures counted independently. The
 * Add methods append selects, rescales and question groups to the project's lists.
 */
#include "tally_fixture.h"

#include <cstdio>
#include <cstring>

#include "platform/base/files.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"
#include "report/rescale.h"

void TallyTest::SetUp() {
    AnsTest::SetUp();
    Tally_InstallHooks();
    rating = AddScale(SC_RATING, [](SCALE_RCD& s) {
        s.rateMin = 1;
        s.rateMax = 5;
        s.flags |= kScHasNa;
    });
    boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
        s.boxCount = 4;
        s.boxes->flags |= kBoxMulti | kBoxOther;
    });
    written = AddScale(SC_WRITTEN);
    number = AddScale(SC_NUMBERS);
    date =
        AddScale(SC_DATETIME, [](SCALE_RCD& s) { Scale_SetDateFmt(&s.dtFmt, '/', 'd', 'b', 'h'); });
    wbox = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = 3; });
    // Questions are added in the order of the scales, which is what makes the weighting question
    // number 6, as Weights expects.
    for (int s : {rating, boxes, written, number, date, wbox})
        ASSERT_GT(AddQst(s), 0);
}

void TallyTest::TearDown() {
    AnsTest::TearDown();
}

// Builds one byte array per column, appending exactly one cell per form to each so that the rows
// stay aligned. The address of forms is kept in loaded, so the caller's vector must outlive its
// use.
void TallyTest::LoadForms(const std::vector<TallyForm>& forms) {
    const SCALE_LIST* sl = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    const int boxWidth = Scale_GetRecord(sl, boxes)->ansSize;
    std::vector<uint32_t> flags;
    std::vector<const char*> orig, uids;
    std::vector<DATETIME_ANS> when;
    Bytes ratings, bits, numbers, dates, singles;
    std::vector<const char*> others, texts;
    for (const TallyForm& f : forms) {
        flags.push_back(uint32_t(f.status));
        orig.push_back("");
        uids.push_back("");
        when.push_back(DATETIME_ANS{});
        // Ratings are stored in tenths, so 4 becomes 40; 0 and 253 become the scale's own codes
        // for empty and n/a.
        PutU16(ratings, uint16_t(f.rating == 0     ? int16_t(kScRatingEmpty)
                                 : f.rating == 253 ? int16_t(kScRatingNa)
                                                   : int16_t(f.rating * 10)));
        // The mask goes out low byte first, over as many bytes as the scale record asks for: box 2
        // with Other is 18, so the first byte is 0x12.
        for (int i = 0; i < boxWidth; ++i)
            bits.push_back(uint8_t(f.boxes >> (8 * i)));
        others.push_back(f.other.empty() ? nullptr : f.other.c_str());
        texts.push_back(f.written.empty() ? nullptr : f.written.c_str());
        // A missing number needs the engine's empty value, since 0 is a real answer.
        const float v = f.hasNumber ? f.number : Tally_EmptyValue();
        uint8_t nb[4];
        std::memcpy(nb, &v, 4);
        numbers.insert(numbers.end(), nb, nb + 4);
        DATETIME_ANS d{};
        if (f.date) Scale_PutAns(&d, f.date, 0, true);
        dates.insert(dates.end(), d.b, d.b + 5);
        // A single-answer cell holds the box number, not a mask: 3 means box 3 here, but boxes 1
        // and 2 in the column above.
        singles.push_back(uint8_t(f.wbox));
    }
    std::vector<ColSpec> cols = HeaderCols(flags, orig, when, uids);
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(rating), ratings));
    cols.push_back(Cells(FldFlags(boxWidth, 0, 0, SC_CHECKBOX), int16_t(boxes), bits));
    cols.push_back(LongTexts(int16_t(boxes), 1, others));
    cols.push_back(LongTexts(int16_t(written), 0, texts));
    cols.push_back(Cells(FldFlags(4, 0, 0, SC_NUMBERS), int16_t(number), numbers));
    cols.push_back(Cells(FldFlags(5, 0, 0, SC_DATETIME), int16_t(date), dates));
    cols.push_back(Cells(FldFlags(1, 0, 0, SC_CHECKBOX), int16_t(wbox), singles));
    // The indexes mark where each question's columns begin. Column 6, the Other text, is left out
    // because it belongs to the same question as column 5.
    const Bytes section = AnsSection(kLead, int32_t(forms.size()), {0, 4, 5, 7, 8, 9, 10}, cols);
    ASSERT_EQ(Load(section), 0);
    // Entries counted from previously loaded forms would otherwise still be found under the same
    // keys.
    Tally_ClearCache(Cache());
    loaded = &forms;
}

// The same n and seed give the same forms on each run. All fields draw from one sequence, so
// adding, removing or reordering a draw changes every value after it.
std::vector<TallyForm> TallyTest::Seeded(int n, unsigned seed) {
    static const char* kOther[] = {"Mango", "kiwi", "MANGO", "pear"};
    static const char* kWritten[] = {"Blue", "blue", "red", "Green", "yellow", "BLUE", "teal"};
    unsigned x = seed;
    auto next = [&](unsigned m) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return (x >> 8) % m;
    };
    std::vector<TallyForm> forms(static_cast<size_t>(n));
    for (TallyForm& f : forms) {
        const unsigned s = next(40);
        f.status = s == 0 ? 1 : s == 1 ? 2 : 0;
        const unsigned r = next(8);
        // Draws 1 to 5 are the rating itself, 0 is none, 6 is n/a, and 7 draws again from 1 to 5.
        f.rating = r == 0 ? 0 : r == 6 ? 253 : r == 7 ? int(next(5) + 1) : int(r);
        f.boxes = int(next(32));
        // One time in three the Other box stays ticked without text, to cover that case too.
        if (f.boxes & 16 && next(3)) f.other = kOther[next(4)];
        if (next(5)) f.written = kWritten[next(7)];
        f.hasNumber = next(6) != 0;
        // The cast comes before the subtraction, which would wrap in unsigned. Results run from
        // -12.5 to 37.25 in quarters, which a float holds exactly.
        f.number = float(int(next(200)) - 50) / 4.0f;
        f.date = next(7) ? int(146000 + next(200)) : 0;
        f.wbox = int(next(4));
    }
    return forms;
}

// Texts are written without quoting, so they must hold no commas or line breaks.
std::string TallyTest::Csv(const std::vector<TallyForm>& forms) {
    std::string out = "form,status,rating,boxes,other,written,number,date,wbox\n";
    char line[512];
    int n = 0;
    for (const TallyForm& f : forms) {
        char num[64] = "";
        // Nine significant digits are enough to restore any float exactly; no number leaves the
        // cell empty.
        if (f.hasNumber) std::snprintf(num, sizeof num, "%.9g", double(f.number));
        std::snprintf(line, sizeof line, "%d,%d,%d,%d,%s,%s,%s,%d,%d\n", ++n, f.status, f.rating,
                      f.boxes, f.other.c_str(), f.written.c_str(), num, f.date, f.wbox);
        out += line;
    }
    return out;
}

TALLY_ENTRY* TallyTest::Entry(const TALLY_KEY& k) {
    TALLY_ENTRY* e = nullptr;
    EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    return e;
}

TALLY_KEY TallyTest::Key(int q, int col, int sel) {
    TALLY_KEY k;
    Tally_MakeXtabKey(&k, ITEM_REF(q), 0, nullptr, ITEM_REF(col), 0, nullptr, sel, 0);
    return k;
}

int TallyTest::AddSel(const char* rule, uint8_t* weights) {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    // The rule is duplicated, while the weights pointer is stored in the record as given.
    s.rule = rule ? projutil::DupStr(&mu, rule) : nullptr;
    s.weights = weights;
    return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
}

uint8_t* TallyTest::Weights(float w1, float w2, float w3) {
    uint8_t* w = nullptr;
    EXPECT_EQ(FormWgt_New(&w, 1, 3), 0);
    FormWgt_SetEntry(w, 0, 6, 0, 3);
    *FormWgt_WeightAt(w, 0, 1) = w1;
    *FormWgt_WeightAt(w, 0, 2) = w2;
    *FormWgt_WeightAt(w, 0, 3) = w3;
    return w;
}

int TallyTest::AddRescale(int16_t source, int inputs, const std::vector<uint8_t>& map, int outputs,
                          int valueKind) {
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = source;
    if (source == RESCALE_SRC_RATING) {
        r.rateLow = 1;
        r.rateHigh = 5;
    }
    r.inputs = uint16_t(inputs);
    r.outputs = uint16_t(outputs);
    // The value kind sits above bit 0, which stays clear: kind 2 gives 4.
    r.flags = uint32_t(valueKind) << 1;
    r.map = projutil::AllocBlk<uint8_t>(&mu, long(map.size()));
    std::memcpy(r.map, map.data(), map.size());
    // Slot 0 of the labels, legends and values belongs to output 0, so output n is found at index
    // n.
    std::vector<std::string> labels = {"Beyond"};
    std::string legends = "NA";
    std::vector<float> values = {0};
    for (int n = 1; n <= outputs; ++n) {
        labels.push_back("Bin " + std::to_string(n));
        // The remainder keeps each legend two characters wide: output 10 becomes B0.
        legends += "B" + std::to_string(n % 10);
        values.push_back(n / 2.0f);
    }
    // Pointers are taken only once labels is complete, as its growth could move the strings.
    std::vector<const char*> ptrs;
    for (auto& l : labels)
        ptrs.push_back(l.c_str());
    PACKEDSTR* packed = nullptr;
    Create(&packed, int(ptrs.size()), int(sizeof(const char*)), ptrs.data());
    r.labels = packed;
    r.legends = projutil::AllocBlk<char>(&mu, long(legends.size()));
    std::memcpy(r.legends, legends.data(), legends.size());
    r.values = projutil::AllocBlk<float>(&mu, 4L * long(values.size()));
    std::memcpy(r.values, values.data(), 4 * values.size());
    return Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
}

int TallyTest::AddNumberRescale(const std::vector<float>& edges, int valueKind) {
    const int bins = int(edges.size()) + 1;
    // The three leading zeros send no answer, n/a and Other to output 0. Two edges make three bins
    // and the map 0, 0, 0, 1, 2, 3.
    std::vector<uint8_t> map = {0, 0, 0};
    for (int k = 1; k <= bins; ++k)
        map.push_back(uint8_t(k));
    const int rs = AddRescale(RESCALE_SRC_NUMBERS, bins, map, bins, valueKind);
    RESCALE* r = Rescale_Get(Rescale_ProjectList(), rs);
    // The block is a 2-byte count followed by 4-byte edges: two edges take 10 bytes, the second at
    // offset 6.
    std::vector<uint8_t> block(2 + 4 * edges.size());
    pbase::StoreU16(block.data(), uint16_t(edges.size()));
    for (size_t i = 0; i < edges.size(); ++i)
        pbase::StoreF32(&block[2 + 4 * i], edges[i]);
    r->input = projutil::AllocBlk<uint8_t>(&mu, long(block.size()));
    std::memcpy(r->input, block.data(), block.size());
    return rs;
}

int TallyTest::AddItemGroup(int kind, const std::vector<ITEM_REF>& refs,
                            const std::vector<int>& rescales, const char* name) {
    QGROUP g;
    QGroup_Init(&g);
    g.options = uint32_t(kind);
    g.name = projutil::DupStr(&mu, name);
    g.itemCount = int16_t(refs.size());
    g.items = projutil::AllocBlk<QGROUP_ITEM>(&mu, long(sizeof(QGROUP_ITEM) * refs.size()));
    for (size_t k = 0; k < refs.size(); ++k) {
        QGroupItem_Init(&g.items[k]);
        g.items[k].item = refs[k];
        // rescales may be shorter than refs; the remaining items keep their initial setting.
        if (k < rescales.size()) g.items[k].rescale = int16_t(rescales[k]);
    }
    return QGroup_Insert(QGroup_ProjectList(), &g, 0, 1);
}

std::map<std::string, double> TallyTest::LoadAndCount(const std::vector<TallyForm>& forms,
                                                      const std::string& args) {
    LoadForms(forms);
    const std::string csv = Path("forms.csv");
    const std::string text = Csv(forms);
    EXPECT_TRUE(pbase::WriteFileAtomic(csv, text.data(), text.size()));
    return RunScript(csv, args);
}

std::map<std::string, double> TallyTest::RunScript(const std::string& csv,
                                                   const std::string& args) {
    std::map<std::string, double> f;
    // Debian's interpreter, where the set-up installs pandas, before any other.
    const char* python = pbase::FileExists("/usr/bin/python3") ? "/usr/bin/python3 " : "python3 ";
    // The command goes through the shell unquoted, so args can carry several words.
    const std::string cmd =
        python + std::string(ZQ_TEST_DATA) + "/tally_check.py " + csv + " " + args;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return f;
    char name[128];
    double v = 0;
    // Reading stops at the first text that is not a name and a number. The width of 127 leaves
    // room for the terminator.
    while (std::fscanf(p, "%127s %lf", name, &v) == 2)
        f[name] = v;
    ::pclose(p);
    return f;
}
