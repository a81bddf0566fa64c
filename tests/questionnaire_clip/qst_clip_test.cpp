/*
 * Checks that a question written to clipboard bytes has a fixed layout and that pasting those
 * bytes reuses, adds or refuses a question as the paste mode demands. Tests take a stream from
 * CopyQ, alter the stream or the project, paste it, and compare the returned number, the bytes
 * consumed, and the question and scale counts. The Put helpers build streams by hand, so a change
 * in the written layout shows up as a byte difference. A paste yields a question number, 0 for an
 * empty item or a bad argument, -1 when nothing may be added and -2 for malformed data.
 */
#include <cstring>
#include <string>
#include <vector>

#include "clip_fixture.h"

using namespace pbase;

namespace {

void PutU32(Bytes& b, uint32_t v) {
    uint8_t x[4];
    StoreU32(x, v);
    b.insert(b.end(), x, x + 4);
}
void PutI16(Bytes& b, int16_t v) {
    uint8_t x[2];
    StoreI16(x, v);
    b.insert(b.end(), x, x + 2);
}
// The + 1 takes the terminating zero along, so "Text" occupies 5 bytes and "Label" 6; the offsets
// in later tests count on this.
void PutStr(Bytes& b, const char* s) {
    b.insert(b.end(), s, s + std::strlen(s) + 1);
}
// A block is its signed 32-bit length followed by that many bytes. With length 0 only the four
// length bytes are written and the block pointer is never used, so it may be null.
void PutBlock(Bytes& b, const void* block, int32_t n) {
    uint8_t x[4];
    StoreI32(x, n);
    b.insert(b.end(), x, x + 4);
    if (n)
        b.insert(b.end(), static_cast<const uint8_t*>(block),
                 static_cast<const uint8_t*>(block) + n);
}

class QstClipTest : public ClipTest {
protected:
    // A question with every part the stream carries.
    int Full() {
        int sc = AddScale(SC_NUMBERS);
        int n = Question(sc, "Text", "Label");
        QST_RCD* q = Qst_Get(s, n);
        // The answered, misfit and bit 9 flags are here to be lost: the stream carries them, but a
        // pasted copy must keep just QST_F_LABEL_FLAG.
        q->flags = QST_F_LABEL_FLAG | QST_F_ANSWERED | QST_F_ANS_MISFIT | (1u << 9);
        q->ansCol = 5;
        q->ansScale = int16_t(sc);
        q->minAns = 2;
        // These two calls give the question cleaning slots and export choices, so the stream ends
        // in two filled blocks that the malformed cases can damage.
        Qst_SetInFilterMode(q, 0, 1);
        Qst_SetExpChoice(q, 2, 1);
        return n;
    }
    Bytes ScaleItem(int sc) {
        int size = Scale_SizeClip(s->scales, full, sc);
        Bytes b(static_cast<size_t>(size));
        // The writer advances the pointer it is given, so it gets a copy and b still starts at its
        // first byte.
        uint8_t* p = b.data();
        Scale_ToClip(s->scales, full, &p, sc);
        return b;
    }
    // Makes the project's scale of question n differ from what was copied,
    // so that a paste in modes 1 and 2 adds a scale.
    void RenameScale(int n) {
        SCALE_RCD* sc = Scale_GetRecord(s->scales, Qst_Get(s, n)->scale);
        // The string call takes the address of the pointer, so it works on a local and whatever it
        // leaves there is stored back in the record.
        char* name = sc->name;
        Util().ShoStrCpy(&name, "Renamed");
        sc->name = name;
    }
};

TEST_F(QstClipTest, StreamFollowsTheDocumentedLayout) {
    int n = Full();
    QST_RCD* q = Qst_Get(s, n);
    // One byte of 1 marks a question as present. The 32-bit item kind 4 and the 16-bit question
    // number follow, which makes 7 bytes before the record image.
    Bytes want{1};
    PutU32(want, 4);
    PutI16(want, int16_t(n));
    // Image bytes not filled in below must be zero in the stream as well, so a new field in the
    // record image has to be added here too.
    uint8_t img[64] = {};
    StoreU32(img + 4, 0x202);
    StoreU32(img + 12, q->flags);
    std::memcpy(img + 16, q->uid, 14);
    StoreI16(img + 40, q->scale);
    img[44] = 2;
    StoreI16(img + 56, 5);
    StoreI16(img + 58, q->scale);
    want.insert(want.end(), img, img + 64);
    // The 1 marks a text set as present and is not a count of texts: a set of three languages
    // starts with the same 1. The report label comes before the question text.
    want.push_back(1);
    PutStr(want, "Label");
    want.push_back(1);
    PutStr(want, "Text");
    Bytes scale = ScaleItem(q->scale);
    want.insert(want.end(), scale.begin(), scale.end());
    PutBlock(want, q->clean, Util().ShoSize(q->clean));
    PutBlock(want, q->expChoices, Util().ShoSize(q->expChoices));
    EXPECT_EQ(CopyQ(n), want);
    // The size call and the writer must agree to the byte, since a caller allocates its buffer
    // from the first and fills it with the second.
    EXPECT_EQ(Qst_SizeClip(s, full, n), int(want.size()));

    // Question number 0 is one zero byte, which reads back as nothing.
    Bytes none = CopyQ(0);
    EXPECT_EQ(none, Bytes{0});
    size_t used = 0;
    EXPECT_EQ(PasteQ(none, nullptr, 1, &used), 0);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(CopyQ(0, kClipFormatText), Bytes{});
    // An unknown clipboard format has size 0, while a question number just past the end raises
    // 0xD005.
    EXPECT_EQ(Qst_SizeClip(s, 0x4321, n), 0);
    Qst_SizeClip(s, full, s->count + 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(QstClipTest, PlainTextIsTheTextAndTheScalePicture) {
    int n = Question(AddScale(SC_NUMBERS), "Hello", "L");
    Bytes b = CopyQ(n, kClipFormatText);
    // The label "L" does not appear; only the question text and a tab with six underscores for the
    // number scale do.
    EXPECT_EQ(std::string(b.begin(), b.end()), "Hello\r\n\t______\r\n");
    // Reading plain text makes a default question and reads nothing.
    int count = s->count;
    const uint8_t* p = b.data();
    int r = Qst_PasteFromClip(s, kClipFormatText, &p, b.data() + b.size(), nullptr, 0, 1, &owner);
    // The result is a valid new question although the cursor stays put, so with this format a
    // caller cannot judge success by the bytes consumed.
    EXPECT_EQ(r, count + 1);
    EXPECT_EQ(p, b.data());
    EXPECT_EQ(Val(Qst_Get(s, r)->scale), 1);
}

TEST_F(QstClipTest, ModesReuseOrAddACopy) {
    int n = Full();
    Bytes b = CopyQ(n);
    TILE_LIST* showing = List({n});
    TILE_LIST* elsewhere = List({});
    // The question's number inside a grid tile does not count as shown.
    int grid = AddGrid(1, 1, {int16_t(n)});
    TILE_LIST* inGrid = List({}, {grid});
    // Stream b was taken before the grid was made; the reset keeps grid membership from deciding
    // whether question n still equals it.
    Qst_Get(s, n)->grid = 0; // compared as standalone
    struct Case {
        const char* what;
        TILE_LIST* target;
        int mode;
        bool adds;
    } cases[] = {
        {"Paste Same Questions", showing, QST_PASTE_SAME, false},
        {"Paste where it is not shown", elsewhere, QST_PASTE_COPY, false},
        {"Paste where only a grid tile holds it", inGrid, QST_PASTE_COPY, false},
        {"identical only", showing, QST_PASTE_ONLY_SAME, false},
        {"Paste where it is shown", showing, QST_PASTE_COPY, true},
    };
    // Counts are read afresh for each case because the store is shared. The case that adds comes
    // last, so the earlier ones all run against the original questions.
    for (const Case& c : cases) {
        int count = s->count;
        int scales = ScaleCount();
        size_t used = 0;
        int r = PasteQ(b, c.target, c.mode, &used);
        EXPECT_EQ(used, b.size()) << c.what;
        EXPECT_EQ(ScaleCount(), scales) << c.what;
        if (!c.adds) {
            EXPECT_EQ(r, n) << c.what;
            EXPECT_EQ(s->count, count) << c.what;
            continue;
        }
        ASSERT_EQ(r, count + 1) << c.what;
        EXPECT_EQ(RptLabel(r), "Copy of Label");
        EXPECT_EQ(Text(r), "Text");
        const QST_RCD* q = Qst_Get(s, r);
        // The copy needs a uid of its own, even though the stream carries the uid of question n.
        EXPECT_STRNE(q->uid, Qst_Get(s, n)->uid);
        EXPECT_EQ(Val(q->flags), QST_F_LABEL_FLAG) << "run-time and answer bits cleared";
        EXPECT_EQ(Val(q->ansCol), 0);
        EXPECT_EQ(Val(q->ansScale), 0);
        EXPECT_EQ(Val(q->scale), Val(Qst_Get(s, n)->scale));
        EXPECT_EQ(Val(q->minAns), 2);
        EXPECT_EQ(Qst_GetInFilterMode(q, 0), 1);
        EXPECT_EQ(Qst_GetExpChoice(q, 2), 1);
    }
}

TEST_F(QstClipTest, AQuestionDifferingOnlyInCleaningSlotsIsAdded) {
    int n = Full();
    Bytes b = CopyQ(n);
    Qst_SetInFilterMode(Qst_Get(s, n), 0, 2);
    int count = s->count;
    EXPECT_EQ(PasteQ(b, nullptr, QST_PASTE_SAME), count + 1);
    EXPECT_EQ(RptLabel(count + 1), "Label");
    // The question just added from this very stream is not accepted as the identical one. With n
    // still changed, this mode gives -1 and leaves the count alone.
    EXPECT_EQ(PasteQ(b, nullptr, QST_PASTE_ONLY_SAME), -1);
    EXPECT_EQ(s->count, count + 1);
    // Restoring slot 0 to mode 1 makes n equal to the stream again, which shows that the slot
    // alone had prevented the match.
    Qst_SetInFilterMode(Qst_Get(s, n), 0, 1);
    EXPECT_EQ(PasteQ(b, nullptr, QST_PASTE_ONLY_SAME), n);
}

TEST_F(QstClipTest, TextsOfALanguageTheProjectLacksAreDropped) {
    int n = Question(AddScale(SC_NUMBERS), "Text", "Label");
    Bytes one = CopyQ(n);
    // The same question from a block of three languages (German, French,
    // English) pasted into a project of English and French.
    size_t sets = 1 + 6 + 64;
    Bytes three(one.begin(), one.begin() + long(sets));
    three.push_back(1);
    for (const char* t : {"Etikett", "Etiquette", "Label"})
        PutStr(three, t);
    three.push_back(1);
    for (const char* t : {"Text de", "Texte", "Text en"})
        PutStr(three, t);
    // Skips the single-language sets of the original, 7 bytes for "Label" and 6 for "Text", so the
    // scale and the two blocks are copied from offset 84.
    size_t rest = sets + (1 + 6) + (1 + 5);
    three.insert(three.end(), one.begin() + long(rest), one.end());
    ASSERT_EQ(Lang_AddLanguage(table, 0), 1);
    table->pastedCount = 3;
    // The map goes from a language's position in the stream to a project slot, with 255 for none:
    // German is dropped, French goes to slot 1 and English to slot 0.
    table->pasteMap[0] = 255;
    table->pasteMap[1] = 1;
    table->pasteMap[2] = 0;
    size_t used = 0;
    int r = PasteQ(three, nullptr, QST_PASTE_SAME, &used);
    EXPECT_EQ(used, three.size());
    ASSERT_EQ(r, s->count);
    EXPECT_EQ(Text(r, 0), "Text en");
    EXPECT_EQ(Text(r, 1), "Texte");
    EXPECT_EQ(RptLabel(r, 0), "Label");
    EXPECT_EQ(RptLabel(r, 1), "Etiquette");
}

TEST_F(QstClipTest, MalformedStreamsAreRefusedAndChangeNothing) {
    int n = Full();
    Bytes good = CopyQ(n);
    // The pasted scale is not in the project any more: a sound paste adds it.
    RenameScale(n);
    QST_RCD* q = Qst_Get(s, n);
    // Offsets are found from the end, where the export block is last and the cleaning block stands
    // before it. Each offset names the 4-byte length, so adding 4 reaches the block's content.
    size_t expAt = good.size() - 4 - size_t(Util().ShoSize(q->expChoices));
    size_t cleanAt = expAt - 4 - size_t(Util().ShoSize(q->clean));
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"not a question item", 1, {8, 0, 0, 0}},
        {"not a question record", 1 + 6 + 4, {0x03, 0x02}},
        {"text set without its terminator", good.size(), {}},
        {"cleaning slots beyond the block", cleanAt + 4, {0xE8, 0x03, 0, 0}},
        {"export choices beyond the block", expAt + 4, {200}},
        {"block longer than the data", cleanAt, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative block length", expAt, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    int count = s->count, scales = ScaleCount();
    auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(s->count, count) << what;
        EXPECT_EQ(ScaleCount(), scales) << what;
        EXPECT_EQ(Errors(), 0) << what << ": " << std::hex << TopErr();
        Clear();
    };
    for (const Case& c : cases) {
        Bytes b = good;
        if (c.bytes.empty()) {
            // Cut inside the question text, before its zero.
            b.resize(1 + 6 + 64 + 1 + 6 + 1 + 2);
        } else {
            std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + long(c.at));
        }
        // A nonzero start proves that the refused paste really reports 0 bytes used.
        size_t used = 99;
        EXPECT_EQ(PasteQ(b, nullptr, QST_PASTE_SAME, &used), -2) << c.what;
        EXPECT_EQ(used, 0u) << c.what;
        unchanged(c.what);
    }
    // Tries each proper prefix, the empty one included. Cuts behind the scale item matter most:
    // the scale has been read by then, yet it must not be added until the whole stream proves
    // sound.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const uint8_t* p = good.data();
        EXPECT_EQ(Qst_PasteFromClip(s, full, &p, good.data() + cut, nullptr, 0, 1, &owner), -2)
            << "cut at " << cut;
        EXPECT_EQ(p, good.data());
        unchanged("cut at " + std::to_string(cut));
    }
    // The sound stream adds the scale and the question.
    EXPECT_EQ(PasteQ(good, nullptr, QST_PASTE_SAME), count + 1);
    EXPECT_EQ(ScaleCount(), scales + 1);
}

TEST_F(QstClipTest, AFullStoreAddsNeitherQuestionNorScale) {
    int n = Full();
    Bytes b = CopyQ(n);
    while (s->count < kQstMax)
        AddQ(1);
    // An identical question is still reused.
    EXPECT_EQ(PasteQ(b, nullptr, QST_PASTE_SAME), n);
    // With the scale renamed, the paste would need both a new scale and a new question. The scale
    // count must stay, so the room for a question has to be checked first.
    RenameScale(n);
    int scales = ScaleCount();
    // Each refused paste tells the user the limit.
    pui::testing::Script script;
    script.Press(5001, pui::kIdOk).Press(5001, pui::kIdOk);
    EXPECT_EQ(PasteQ(b, nullptr, QST_PASTE_SAME), -1);
    EXPECT_EQ(PasteQ(b, List({n}), QST_PASTE_COPY), -1);
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_NE(script.Last().text.find("2000 questions are already defined"), std::string::npos);
    EXPECT_EQ(s->count, kQstMax);
    EXPECT_EQ(ScaleCount(), scales);
}

TEST_F(QstClipTest, ArgumentErrors) {
    int n = Full();
    Bytes b = CopyQ(n);
    const uint8_t* p = b.data();
    const uint8_t* end = b.data() + b.size();
    // Each case spoils one argument and expects result 0 with its own error code. All cases share
    // p, which is why it must not move.
    struct Case {
        const char* what;
        QST_STORE* store;
        const uint8_t** cursor;
        TILE_LIST* target;
        int mode;
        pui::Wnd* context;
        uint16_t err;
    } cases[] = {
        {"no store", nullptr, &p, nullptr, 1, &owner, 0xD003},
        {"no cursor", s, nullptr, nullptr, 1, &owner, 0xD002},
        {"no context", s, &p, nullptr, 1, nullptr, 0xD001},
        {"mode 2 without a target", s, &p, nullptr, 2, &owner, 0xD001},
        {"unknown mode", s, &p, nullptr, 4, &owner, 0xD005},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Qst_PasteFromClip(c.store, full, c.cursor, end, c.target, 0, c.mode, c.context),
                  0)
            << c.what;
        EXPECT_EQ(TopErr(), c.err) << c.what;
        Clear();
        EXPECT_EQ(p, b.data());
    }
}

} // namespace
