// Reader of the resource text format (see resources.h) and the registry of
// dialog templates and string tables.
#include "platform/ui/resources.h"

#include "platform/base/cp1252.h"
#include "platform/ui/internal.h"
#include "platform/ui/layout.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace pui {

namespace {

// Holds parsed resources keyed by id, plus the sources still waiting to be parsed. The lookup
// functions call ParsePending before they read the maps, so registered text is parsed at the first
// lookup and a syntax error in it ends up in problems.
struct Registry {
    std::map<int, std::unique_ptr<DialogTemplate>> dialogs;
    std::map<int, std::string> strings;
    std::map<int, MenuResource> menus;
    std::map<int, std::vector<Accelerator>> accels; // explicit blocks
    std::map<int, ToolBarResource> toolbars;
    // Just the two pointers are stored, so the name has to stay alive as long as the text does,
    // until ParsePending has read both.
    std::vector<std::pair<const char*, const char*>> pending; // text, name
    std::vector<std::string> problems;                        // of the pending sources
};

// A function-local static is built at the first call. Static initializers in other source files
// can therefore register resources without depending on the order in which files are initialized.
Registry& Reg() {
    static Registry r;
    return r;
}

enum class Tok { End, Word, String, Open, Close, Equals };

struct Token {
    Tok kind = Tok::End;
    std::string text; // words as written; strings already in Windows-1252
    int line = 0;
};

// Splits the text into tokens on demand. It holds a view, so the text must outlive the lexer,
// while token texts are copies that stay valid after the next call.
class Lexer {
public:
    Lexer(std::string_view s) : s_(s) {}

    // Returns false just for a lexical error. At the end of the text it returns true with kind
    // End, and further calls give End again.
    bool Next(Token& t, std::string& err) {
        SkipSpace();
        t = Token{};
        // Set before the token is read, so that an error inside a string is also reported with the
        // line where the token starts.
        t.line = line_;
        if (pos_ >= s_.size()) return true;
        char c = s_[pos_];
        if (c == '{' || c == '}' || c == '=') {
            ++pos_;
            t.kind = c == '{' ? Tok::Open : c == '}' ? Tok::Close : Tok::Equals;
            return true;
        }
        if (c == '"') return ReadString(t, err);
        if (IsWordChar(c)) {
            size_t b = pos_;
            while (pos_ < s_.size() && IsWordChar(s_[pos_]))
                ++pos_;
            t.kind = Tok::Word;
            t.text = std::string(s_.substr(b, pos_ - b));
            return true;
        }
        err = std::string("unexpected character '") + c + "'";
        return false;
    }

private:
    // Sign, comma and point count as word characters, so "-", "-5" and the tab list "70,250" each
    // arrive as one word. The cast is needed because isalnum is undefined for negative char
    // values.
    static bool IsWordChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+' ||
               c == ',' || c == '.';
    }
    void SkipSpace() {
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < s_.size() && s_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }
    // Builds the Windows-1252 text from two sources: ordinary characters, which are UTF-8 and need
    // converting, and \x escapes, which already are Windows-1252 bytes.
    bool ReadString(Token& t, std::string& err) {
        ++pos_;
        std::string utf8; // pending UTF-8 run
        std::string out;  // Windows-1252
        // Converts the run collected so far. Characters are gathered first because a UTF-8
        // character can span several bytes and must not be converted byte by byte.
        auto flush = [&] {
            out += pbase::Utf8ToCp1252(utf8);
            utf8.clear();
        };
        while (true) {
            // A raw line break ends the string with an error, so a forgotten quote is reported
            // near its place instead of swallowing the lines that follow. A break inside a text is
            // written as \n.
            if (pos_ >= s_.size() || s_[pos_] == '\n') {
                err = "unterminated string";
                return false;
            }
            char c = s_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (pos_ >= s_.size()) {
                err = "unterminated string";
                return false;
            }
            char e = s_[pos_++];
            switch (e) {
            case 'n':
                utf8 += '\n';
                break;
            case 't':
                utf8 += '\t';
                break;
            case '"':
                utf8 += '"';
                break;
            case '\\':
                utf8 += '\\';
                break;
            case 'x': {
                // The length test comes first, so that both digit positions are known to exist
                // before they are read.
                if (pos_ + 2 > s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[pos_])) ||
                    !std::isxdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
                    err = "\\x needs two hexadecimal digits";
                    return false;
                }
                // The pending run goes out first to keep the order, and the escaped byte then
                // bypasses the conversion. For "é\x80" the bytes C3 A9 are converted to E9, and 80
                // is appended unchanged.
                flush();
                out += static_cast<char>(
                    std::strtol(std::string(s_.substr(pos_, 2)).c_str(), nullptr, 16));
                pos_ += 2;
                break;
            }
            default:
                err = std::string("unknown escape \\") + e;
                return false;
            }
        }
        // Whatever followed the last \x escape, or the whole string if there was none, is still
        // unconverted here.
        flush();
        t.kind = Tok::String;
        t.text = std::move(out);
        return true;
    }

    std::string_view s_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Words that create a plain control. The containers row, column, group and buttons are missing
// because Items handles them itself, before it looks here.
const std::map<std::string, CtlKind>& Kinds() {
    static const std::map<std::string, CtlKind> k = {
        {"label", CtlKind::Label},
        {"static", CtlKind::Static},
        {"edit", CtlKind::Edit},
        {"check", CtlKind::Check},
        {"radio", CtlKind::Radio},
        {"button", CtlKind::Button},
        {"iconbutton", CtlKind::IconButton},
        {"combo", CtlKind::Combo},
        {"list", CtlKind::List},
        {"tree", CtlKind::Tree},
        {"progress", CtlKind::Progress},
        {"updown", CtlKind::UpDown},
        {"colourwell", CtlKind::ColourWell},
        {"rich", CtlKind::Rich},
        {"grid", CtlKind::Grid},
        {"frame", CtlKind::Frame},
        {"icon", CtlKind::Icon},
        {"custom", CtlKind::Custom},
    };
    return k;
}

// Attrs tries these words before it takes a word for the next item, so a style must not share its
// spelling with an item. That is why kStyleGroup is written "newgroup" here: "group" opens a group
// box.
const std::map<std::string, uint32_t>& Styles() {
    static const std::map<std::string, uint32_t> s = {
        {"hidden", kStyleHidden},         {"disabled", kStyleDisabled},
        {"default", kStyleDefault},       {"newgroup", kStyleGroup},
        {"multiline", kStyleMultiLine},   {"password", kStylePassword},
        {"readonly", kStyleReadOnly},     {"number", kStyleNumber},
        {"sorted", kStyleSorted},         {"multi", kStyleMulti},
        {"threestate", kStyleThreeState}, {"editable", kStyleEditable},
        {"center", kStyleCenter},         {"right", kStyleRight},
        {"border", kStyleBorder},         {"vscroll", kStyleVScroll},
        {"hscroll", kStyleHScroll},       {"wantreturn", kStyleWantReturn},
        {"lines", kStyleLines},           {"checkboxes", kStyleCheckBoxes},
        {"notify", kStyleNotify},         {"visible", kStyleVisible},
    };
    return s;
}

// Accepts the word only if strtol uses all of it, so "70,250" and a lone "-" are refused. Base 0
// reads "0x03" as 3, and also takes a leading zero as octal: "010" gives 8.
bool ParseInt(const std::string& w, long& out) {
    // For an empty string strtol would stop at the terminator at once, and the test below would
    // pass it as 0.
    if (w.empty()) return false;
    char* end = nullptr;
    out = std::strtol(w.c_str(), &end, 0);
    return end && *end == 0;
}

// Recursive-descent parser with one token of lookahead in tok_. A block method starts with tok_ on
// its keyword and ends with tok_ on the token after its closing brace. Methods return false once
// an error is recorded, and callers pass that straight up.
class Parser {
public:
    Parser(std::string_view text, std::string_view name) : lex_(text), name_(name) {}

    // Dialogs and strings go to the caller's vectors, the other kinds to the public members. After
    // a failure these may hold the blocks read before the error, so the caller must discard them.
    bool Run(std::vector<std::unique_ptr<DialogTemplate>>& dialogs,
             std::vector<std::pair<int, std::string>>& strings) {
        if (!Advance()) return false;
        while (tok_.kind != Tok::End) {
            if (IsWord("dialog")) {
                auto d = std::make_unique<DialogTemplate>();
                if (!Dialog(*d)) return false;
                dialogs.push_back(std::move(d));
            } else if (IsWord("strings")) {
                if (!Strings(strings)) return false;
            } else if (IsWord("menu")) {
                if (!Menu()) return false;
            } else if (IsWord("accelerators")) {
                if (!Accelerators()) return false;
            } else if (IsWord("toolbar")) {
                if (!ToolBar()) return false;
            } else {
                return Fail("expected 'dialog', 'strings', 'menu', 'accelerators' or 'toolbar'");
            }
        }
        return true;
    }

    std::string error;
    std::vector<MenuResource> menus;
    std::vector<std::pair<int, std::vector<Accelerator>>> accels;
    std::vector<ToolBarResource> toolbars;

private:
    bool Menu() {
        MenuResource m;
        // Taken before the first Advance, while tok_ is still the keyword, so the recorded line is
        // where the definition begins.
        m.source = std::string(name_) + ":" + std::to_string(tok_.line);
        long id;
        if (!Advance() || !Number(id, "the menu id")) return false;
        m.id = int(id);
        if (!MenuItems(m.items)) return false;
        menus.push_back(std::move(m));
        return true;
    }

    // '{' items '}'
    bool MenuItems(std::vector<MenuItem>& out) {
        if (!Expect(Tok::Open, "'{'")) return false;
        // Reaching the end of the text does not loop forever: End matches none of the item words
        // and falls into the Fail branch.
        while (tok_.kind != Tok::Close) {
            MenuItem it;
            if (IsWord("separator")) {
                it.kind = MenuItem::Kind::Separator;
                if (!Advance()) return false;
            } else if (IsWord("popup")) {
                it.kind = MenuItem::Kind::Popup;
                if (!Advance()) return false;
                if (tok_.kind != Tok::String) return Fail("expected the popup's text");
                it.text = tok_.text;
                // A popup's items are read by recursion, so popups can nest; the inner call also
                // consumes the popup's closing brace.
                if (!Advance() || !MenuItems(it.items)) return false;
            } else if (IsWord("item")) {
                long id;
                if (!Advance() || !Number(id, "the item's command id")) return false;
                if (tok_.kind != Tok::String) return Fail("expected the item's text");
                it.id = int(id);
                it.text = tok_.text;
                size_t tab = it.text.find('\t');
                int key;
                uint8_t mods;
                // The key is parsed here just to reject a bad shortcut early, and the result is
                // dropped; CollectKeys parses the text again when the keys are asked for. In
                // "&New\tCtrl+N" the tab is at index 4 and "Ctrl+N" is checked. A tab with nothing
                // after it is an error.
                if (tab != std::string::npos &&
                    !ParseAcceleratorKey(std::string_view(it.text).substr(tab + 1), key, mods))
                    return Fail("unknown shortcut '" + it.text.substr(tab + 1) + "'");
                // Moving on only after the shortcut check keeps tok_ on the text, so the error
                // names that line.
                if (!Advance()) return false;
            } else {
                return Fail("expected 'item', 'popup' or 'separator'");
            }
            out.push_back(std::move(it));
        }
        return Advance();
    }

    bool Accelerators() {
        long id;
        if (!Advance() || !Number(id, "the accelerators id") || !Expect(Tok::Open, "'{'"))
            return false;
        std::vector<Accelerator> list;
        while (tok_.kind != Tok::Close) {
            if (tok_.kind != Tok::String) return Fail("expected a key text");
            Accelerator a;
            if (!ParseAcceleratorKey(tok_.text, a.key, a.mods))
                return Fail("unknown key '" + tok_.text + "'");
            long cmd;
            if (!Advance() || !Number(cmd, "a command id")) return false;
            a.command = int(cmd);
            list.push_back(a);
        }
        // The block is stored under its id, which MenuAccelerators matches against the menu's id.
        // When the id appears in two blocks, the later one replaces the earlier; they are not
        // merged.
        accels.emplace_back(int(id), std::move(list));
        return Advance();
    }

    bool ToolBar() {
        ToolBarResource t;
        long id;
        if (!Advance() || !Number(id, "the tool bar id")) return false;
        t.id = int(id);
        if (tok_.kind != Tok::String) return Fail("expected the tool bar's title");
        t.title = tok_.text;
        if (!Advance() || !Expect(Tok::Open, "'{'")) return false;
        while (tok_.kind != Tok::Close) {
            ToolBarButton b;
            if (IsWord("separator")) {
                // A separator keeps the default id 0 of ToolBarButton, which is how it is told
                // from a button.
                if (!Advance()) return false;
            } else if (IsWord("button")) {
                long cmd;
                if (!Advance() || !Number(cmd, "the button's command id")) return false;
                // An id of 0 would turn the button into a separator.
                if (cmd == 0) return Fail("a button needs a command id");
                b.id = int(cmd);
                if (tok_.kind == Tok::String) {
                    b.text = tok_.text;
                    if (!Advance()) return false;
                }
            } else {
                return Fail("expected 'button' or 'separator'");
            }
            t.buttons.push_back(std::move(b));
        }
        toolbars.push_back(std::move(t));
        return Advance();
    }

    // Reads the next token over tok_, so any text still needed has to be copied before this call.
    bool Advance() {
        std::string err;
        if (!lex_.Next(tok_, err)) return Fail(err);
        return true;
    }
    // Keeps the first message and returns false, so that callers can write "return Fail(...)". The
    // line is that of the current token, which may already be past the cause: a duplicate control
    // id is noticed after the control's attributes were read.
    bool Fail(const std::string& msg) {
        if (error.empty())
            error = std::string(name_) + ":" + std::to_string(tok_.line) + ": " + msg;
        return false;
    }
    bool IsWord(const char* w) const { return tok_.kind == Tok::Word && tok_.text == w; }
    bool Expect(Tok k, const char* what) {
        if (tok_.kind != k) return Fail(std::string("expected ") + what);
        return Advance();
    }
    // Takes an unquoted number and moves past it. A quoted "12" is a String token and is refused.
    bool Number(long& v, const char* what) {
        if (tok_.kind != Tok::Word || !ParseInt(tok_.text, v))
            return Fail(std::string("expected ") + what);
        return Advance();
    }

    bool Strings(std::vector<std::pair<int, std::string>>& out) {
        if (!Advance() || !Expect(Tok::Open, "'{'")) return false;
        while (tok_.kind != Tok::Close) {
            long id;
            if (!Number(id, "a string id")) return false;
            if (tok_.kind != Tok::String) return Fail("expected the string's text");
            out.emplace_back(int(id), tok_.text);
            if (!Advance()) return false;
        }
        return Advance();
    }

    // The header is read in fixed order: id, caption, width, height, then attributes up to the
    // opening brace.
    bool Dialog(DialogTemplate& d) {
        d.source = std::string(name_) + ":" + std::to_string(tok_.line);
        long id, w, h;
        if (!Advance() || !Number(id, "the dialog id")) return false;
        if (tok_.kind != Tok::String) return Fail("expected the dialog caption");
        d.caption = tok_.text;
        if (!Advance() || !Number(w, "the dialog width") || !Number(h, "the dialog height"))
            return false;
        d.id = int(id);
        d.width = int(w);
        d.height = int(h);
        d.root.kind = NodeKind::Column;
        // Attrs writes to a control and a layout node, so the dialog passes temporaries and keeps
        // the styles. A size, place or class given in the dialog's header is accepted but has no
        // effect.
        TemplateControl attrs;
        LayoutNode dummy;
        if (!Attrs(attrs, dummy)) return false;
        d.styles = attrs.styles;
        // Attrs has no access to the template, so it hands over the value of help= through help_.
        d.helpTopic = help_;
        help_ = 0;
        if (!Expect(Tok::Open, "'{'")) return false;
        // Control ids must be unique within one dialog; another dialog may use the same ids again.
        ids_.clear();
        if (!Items(d, d.root)) return false;
        return Advance();
    }

    // Reads items up to the closing brace (which it leaves as the token).
    bool Items(DialogTemplate& d, LayoutNode& parent) {
        while (tok_.kind != Tok::Close) {
            if (tok_.kind != Tok::Word) return Fail("expected an item");
            LayoutNode node;
            if (IsWord("row") || IsWord("column")) {
                node.kind = IsWord("row") ? NodeKind::Row : NodeKind::Column;
                // Receives styles and other control attributes, which a row or column does not
                // use; size and place reach the node.
                TemplateControl attrs;
                if (!Advance() || !Attrs(attrs, node) || !Block(d, node)) return false;
            } else if (IsWord("buttons")) {
                node.kind = NodeKind::Buttons;
                if (!Advance()) return false;
                if (IsWord("right")) {
                    node.right = true;
                    if (!Advance()) return false;
                }
                if (!Block(d, node)) return false;
            } else if (IsWord("group")) {
                node.kind = NodeKind::Group;
                TemplateControl c;
                c.kind = CtlKind::GroupBox;
                if (!Advance() || !IdAndText(c) || !Attrs(c, node)) return false;
                // The size before the insertion is the index the control is about to get. The
                // group box is added before its block is read, so it precedes its children in
                // d.controls.
                node.control = int(d.controls.size());
                if (!AddControl(d, std::move(c)) || !Block(d, node)) return false;
            } else {
                auto k = Kinds().find(tok_.text);
                if (k == Kinds().end()) return Fail("unknown item '" + tok_.text + "'");
                TemplateControl c;
                c.kind = k->second;
                node.kind = NodeKind::Control;
                if (!Advance() || !IdAndText(c) || !Attrs(c, node)) return false;
                // Tested after Attrs, since that is where class= is read.
                if (c.kind == CtlKind::Custom && c.className.empty())
                    return Fail("a custom control needs class=");
                node.control = int(d.controls.size());
                if (!AddControl(d, std::move(c))) return false;
            }
            // Appended once the node is complete, so its whole subtree moves along with it.
            parent.children.push_back(std::move(node));
        }
        return true;
    }

    // Reads a container's braces and content. Items stops on the closing brace, and the Advance
    // here steps over it.
    bool Block(DialogTemplate& d, LayoutNode& node) {
        if (!Expect(Tok::Open, "'{'")) return false;
        if (!Items(d, node)) return false;
        return Advance();
    }

    bool AddControl(DialogTemplate& d, TemplateControl c) {
        // Controls without an id all carry -1, so that value is exempt from the duplicate test.
        if (c.id != -1 && !ids_.insert(c.id).second)
            return Fail("control id " + std::to_string(c.id) + " used twice");
        d.controls.push_back(std::move(c));
        return true;
    }

    // Both parts are optional, so this fails only when the lexer does. A word that is neither "-"
    // nor a number is left in place for Attrs, and the id stays -1.
    bool IdAndText(TemplateControl& c) {
        if (tok_.kind == Tok::Word) {
            long v;
            if (tok_.text == "-") {
                if (!Advance()) return false;
            } else if (ParseInt(tok_.text, v)) {
                c.id = int(v);
                if (!Advance()) return false;
            }
        }
        if (tok_.kind == Tok::String) {
            c.text = tok_.text;
            if (!Advance()) return false;
        }
        return true;
    }

    // Styles, key=value pairs and 'at X Y W H' until something else comes.
    bool Attrs(TemplateControl& c, LayoutNode& node) {
        // Stops without error at the first token it does not know. In 'label 3644 "Stage:" w=30
        // static 3646 ""' it takes w=30 and leaves "static" as the start of the next control.
        while (tok_.kind == Tok::Word) {
            if (tok_.text == "at") {
                long v[4];
                if (!Advance()) return false;
                for (long& x : v)
                    if (!Number(x, "a number of 'at X Y W H'")) return false;
                // Size and place are written to both the control and its node.
                node.placed = c.placed = true;
                node.at = c.at = DluRect{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
                continue;
            }
            auto s = Styles().find(tok_.text);
            if (s != Styles().end()) {
                c.styles |= s->second;
                if (!Advance()) return false;
                continue;
            }
            static const std::set<std::string> keys = {"w",     "h",     "limit", "tabs",
                                                       "class", "style", "help"};
            if (!keys.count(tok_.text)) return true; // the next item
            std::string key = tok_.text;
            if (!Advance() || !Expect(Tok::Equals, "'='")) return false;
            if (tok_.kind != Tok::Word && tok_.kind != Tok::String)
                return Fail("expected a value for " + key);
            // The value and its token kind are saved before Advance overwrites tok_.
            std::string val = tok_.text;
            bool isString = tok_.kind == Tok::String;
            if (!Advance()) return false;
            long n = 0;
            if (key == "class") {
                c.className = val;
                continue;
            }
            if (key == "tabs") {
                size_t b = 0;
                // For "70,250" the pieces are 0-2 and 3-6, then b becomes 7 and the loop ends. The
                // test is <= so that an empty last piece is still looked at: "70," and an empty
                // value fail as bad tab stops.
                while (b <= val.size()) {
                    size_t e = val.find(',', b);
                    if (e == std::string::npos) e = val.size();
                    if (!ParseInt(val.substr(b, e - b), n)) return Fail("bad tab stops");
                    c.tabs.push_back(int(n));
                    b = e + 1;
                }
                continue;
            }
            // The keys left over need an unquoted number: w=30 is accepted, w="30" is not. The
            // class and tabs keys were dealt with above and may be quoted.
            if (isString || !ParseInt(val, n)) return Fail("expected a number for " + key);
            // A size of 0 equals the default, so w=0 or h=0 stores the same as leaving the key
            // out.
            if (key == "w") node.fixedW = c.fixedW = int(n);
            if (key == "h") node.fixedH = c.fixedH = int(n);
            if (key == "limit") c.limit = int(n);
            if (key == "style") c.classStyle = uint32_t(n);
            if (key == "help") help_ = int(n);
        }
        return true;
    }

    Lexer lex_;
    std::string_view name_;
    Token tok_;
    std::set<int> ids_;
    int help_ = 0;
};

// Parses into local containers and touches the registry only after the whole text was read, so a
// failed source leaves no partial definitions behind.
bool AddParsed(std::string_view text, std::string_view name, std::string* error) {
    Parser p(text, name);
    std::vector<std::unique_ptr<DialogTemplate>> dialogs;
    std::vector<std::pair<int, std::string>> strings;
    if (!p.Run(dialogs, strings)) {
        if (error) *error = p.error;
        return false;
    }
    Registry& r = Reg();
    // Assigning over an existing id destroys the old template, which ends the life of any pointer
    // FindDialogTemplate gave out for it. Within one text, too, the last definition of an id wins.
    for (auto& d : dialogs)
        r.dialogs[d->id] = std::move(d);
    for (auto& s : strings)
        r.strings[s.first] = std::move(s.second);
    for (auto& m : p.menus)
        r.menus[m.id] = std::move(m);
    for (auto& a : p.accels)
        r.accels[a.first] = std::move(a.second);
    for (auto& t : p.toolbars)
        r.toolbars[t.id] = std::move(t);
    return true;
}

// Works through the sources in the order they were registered, so a later one can replace
// definitions of an earlier one. A source that fails is noted in problems, and the rest are still
// parsed.
void ParsePending() {
    Registry& r = Reg();
    while (!r.pending.empty()) {
        auto src = r.pending.front();
        // The entry leaves the queue before it is parsed, so a faulty source is reported once and
        // not tried again at the next lookup.
        r.pending.erase(r.pending.begin());
        std::string err;
        if (!AddParsed(src.first, src.second, &err)) r.problems.push_back(err);
    }
}

// Walks the menu depth first, so the keys come out in the order the items are displayed. Items
// without a shortcut text add nothing.
void CollectKeys(const std::vector<MenuItem>& items, std::vector<Accelerator>& out) {
    for (const auto& it : items) {
        if (it.kind == MenuItem::Kind::Popup) CollectKeys(it.items, out);
        if (it.kind != MenuItem::Kind::Command) continue;
        size_t tab = it.text.find('\t');
        Accelerator a;
        a.command = it.id;
        if (tab != std::string::npos &&
            ParseAcceleratorKey(std::string_view(it.text).substr(tab + 1), a.key, a.mods))
            out.push_back(a);
    }
}

} // namespace

// Strips modifiers from the left, then reads what remains as a letter or digit, a function key or
// a named key. "Ctrl+Shift+S" gives mods 1 | 2 = 3 and key 'S'. On failure key is 0, but mods may
// hold modifiers already read.
bool ParseAcceleratorKey(std::string_view text, int& key, uint8_t& mods) {
    static const std::pair<const char*, int> kNamed[] = {
        {"Del", 0x2E},   {"Delete", 0x2E},    {"Ins", 0x2D},  {"Insert", 0x2D}, {"Enter", 0x0D},
        {"Esc", 0x1B},   {"Tab", 0x09},       {"Home", 0x24}, {"End", 0x23},    {"PgUp", 0x21},
        {"PgDn", 0x22},  {"Left", 0x25},      {"Up", 0x26},   {"Right", 0x27},  {"Down", 0x28},
        {"Space", 0x20}, {"Backspace", 0x08},
    };
    key = 0;
    mods = 0;
    while (true) {
        size_t plus = text.find('+');
        // A plus sign at the very end separates nothing, so the loop stops there. "Ctrl+" thus
        // reaches the key tests whole and is refused.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        std::string_view m = text.substr(0, plus);
        if (SameNoCase(m, "Ctrl"))
            mods |= kAccCtrl;
        else if (SameNoCase(m, "Shift"))
            mods |= kAccShift;
        else if (SameNoCase(m, "Alt"))
            mods |= kAccAlt;
        else
            return false;
        text = text.substr(plus + 1);
    }
    // Letters are stored in upper case, matching the virtual-key numbers, so "Ctrl+n" and "Ctrl+N"
    // give the same key. A single "F" is handled here as a letter; the function-key test needs at
    // least two characters.
    if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
        key = std::toupper(static_cast<unsigned char>(text[0]));
        return true;
    }
    if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f')) {
        long n;
        if (ParseInt(std::string(text.substr(1)), n) && n >= 1 && n <= 12) {
            // F1 is 0x70, so F8 becomes 0x70 + 8 - 1 = 0x77. Numbers outside 1 to 12 fall through
            // and are refused.
            key = 0x70 + int(n) - 1;
            return true;
        }
    }
    for (const auto& k : kNamed)
        if (SameNoCase(text, k.first)) {
            key = k.second;
            return true;
        }
    return false;
}

const MenuResource* FindMenu(int id) {
    ParsePending();
    auto it = Reg().menus.find(id);
    return it == Reg().menus.end() ? nullptr : &it->second;
}

// The call to FindMenu also parses pending sources, so it must come before accels is read. An
// accelerators block counts even if no menu has that id. Keys present in both places appear twice,
// the menu's first.
std::vector<Accelerator> MenuAccelerators(int menuId) {
    std::vector<Accelerator> out;
    if (const MenuResource* m = FindMenu(menuId)) CollectKeys(m->items, out);
    auto it = Reg().accels.find(menuId);
    if (it != Reg().accels.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    return out;
}

const ToolBarResource* FindToolBar(int id) {
    ParsePending();
    auto it = Reg().toolbars.find(id);
    return it == Reg().toolbars.end() ? nullptr : &it->second;
}

// Returns the first match. Asking for -1 gives the first control without an id, if there is one.
const TemplateControl* DialogTemplate::Find(int controlId) const {
    for (const auto& c : controls)
        if (c.id == controlId) return &c;
    return nullptr;
}

bool AddResourceText(std::string_view utf8, std::string_view sourceName, std::string* error) {
    // Pending sources are parsed first so that this text counts as the later definition; otherwise
    // they would overwrite it at the next lookup.
    ParsePending();
    return AddParsed(utf8, sourceName, error);
}

void AddResourceSource(const char* utf8, const char* sourceName) {
    Reg().pending.emplace_back(utf8, sourceName);
}

const DialogTemplate* FindDialogTemplate(int id) {
    ParsePending();
    auto& d = Reg().dialogs;
    auto it = d.find(id);
    if (it == d.end()) return nullptr;
    // Layout is put off until the template is first asked for, and laidOut keeps it from running
    // again.
    if (!it->second->laidOut) LayoutTemplate(*it->second);
    return it->second.get();
}

// The ids come in ascending order, the order of the map. No template is laid out for this.
std::vector<int> DialogTemplateIds() {
    ParsePending();
    std::vector<int> ids;
    for (auto& d : Reg().dialogs)
        ids.push_back(d.first);
    return ids;
}

// Leaves out untouched when the id is missing, so a caller can preset a fallback text.
bool LoadString(int id, std::string& out) {
    ParsePending();
    auto& s = Reg().strings;
    auto it = s.find(id);
    if (it == s.end()) return false;
    out = it->second;
    return true;
}

// A missing id and an entry with empty text look the same here; use the other overload to tell
// them apart.
std::string LoadString(int id) {
    std::string s;
    LoadString(id, s);
    return s;
}

// Lists the problems of pending sources first, then the layout warnings by ascending dialog id.
// The list of problems is copied, not emptied, so a second call reports them again. Errors from
// AddResourceText are not included; its caller gets those.
std::vector<std::string> CheckResources() {
    ParsePending();
    std::vector<std::string> out = Reg().problems;
    for (auto& d : Reg().dialogs) {
        if (!d.second->laidOut) LayoutTemplate(*d.second);
        for (auto& w : d.second->warnings)
            out.push_back(d.second->source + ": dialog " + std::to_string(d.first) + ": " + w);
    }
    return out;
}

// Pointers from the Find functions are invalid after this. Sources not yet parsed are dropped as
// well, so they do not reappear at the next lookup and must be registered again if wanted.
void ClearResources() {
    Registry& r = Reg();
    r.dialogs.clear();
    r.strings.clear();
    r.menus.clear();
    r.accels.clear();
    r.toolbars.clear();
    r.pending.clear();
    r.problems.clear();
}

} // namespace pui
