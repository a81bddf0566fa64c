/*
 * Checks answers against input patterns or fixed formats and gives back a normalised text. One
 * reader walks a pattern element by element, with position and case flags kept by the caller
 * between calls; counting elements and matching an answer are both loops over it. The fixed
 * formats use no pattern: a dispatcher skips leading blanks, picks a checker and empties the
 * output if it fails. A failed match reports a position in the pattern, a failed filter one in the
 * answer.
 */
#include "pmlformat/pml_patt.h"

#include "pmlformat/pml_uid.h"

#include <cstring>

namespace {

bool IsPlaceholder(char c) {
    return c && std::strchr("#&09?AaCL", c) != nullptr;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAlnum(char c) {
    return IsDigit(c) || IsLetter(c);
}
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
char LowerC(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
bool IsBlankOrCtl(char c) {
    // The cast keeps bytes from 128 up from counting as negative where char is signed, and 0 is
    // excluded so that skipping loops stop at the end of the text.
    return c && uint8_t(c) <= 32;
}

// Copies at most cap characters and a terminator.
void CopyBounded(char* out, const char* text, size_t cap) {
    size_t n = std::strlen(text);
    if (n > cap) n = cap;
    std::memcpy(out, text, n);
    out[n] = 0;
}

} // namespace

// The case flags are read and written back, so '<' or '>' holds for later elements until the other
// replaces it, while '^' and '~' apply to one element. A caller passing null for upper or lower
// loses that flag between calls.
int EnumScPattern(const char* pattern, int* pos, char* literal, char* placeholder, int* upper,
                  int* lower, int* optional, int* tilde, int* malformed) {
    char lit[PML_PATT_MAX + 1] = {};
    char ph = 0;
    int up = upper ? *upper : 0, lo = lower ? *lower : 0;
    int opt = 0, til = 0, bad = 0;
    int p = pos ? *pos : 0;
    if (p <= 0) {
        p = 0;
        up = lo = 0;
    }
    int produced = 0;
    size_t n = pattern ? std::strlen(pattern) : 0;
    // Gives 0 past the end and from index 200 on, so a longer pattern is cut there and looking
    // ahead stays in bounds.
    auto at = [&](int i) -> char { return (i < PML_PATT_MAX && size_t(i) < n) ? pattern[i] : 0; };
    bool elementStart = true;
    while (at(p)) {
        char c = at(p);
        // '~' is a modifier only at the start of an element; in "^~" it is an optional literal.
        if (c == '~' && elementStart) {
            til = 1;
            ++p;
            continue;
        }
        elementStart = false;
        if (c == '^') {
            opt = 1;
            ++p;
            continue;
        }
        if (c == '<' || c == '>') {
            lo = c == '<';
            up = c == '>';
            ++p;
            continue;
        }
        if (IsPlaceholder(c)) {
            if (opt) {
                bad = 1;
                break;
            }
            ph = c;
            ++p;
            produced = 1;
            break;
        }
        if (c == '\\') {
            if (!at(p + 1)) {
                bad = 1;
                break;
            }
            lit[0] = at(p + 1);
            p += 2;
            produced = 1;
            break;
        }
        if (c == '}') {
            bad = 1;
            break;
        }
        if (c == '{') {
            int q = p + 1;
            size_t k = 0;
            // Collects the group as one literal, so "{-/}" gives "-/". Placeholder characters
            // inside have to be escaped, and an escaped '}' does not close the group.
            while (at(q) && at(q) != '}') {
                char g = at(q);
                if (g == '{' || IsPlaceholder(g)) {
                    bad = 1;
                    break;
                }
                if (g == '\\') {
                    if (!at(q + 1)) {
                        bad = 1;
                        break;
                    }
                    g = at(++q);
                }
                if (k < PML_PATT_MAX) lit[k++] = g;
                ++q;
            }
            if (!bad && at(q) != '}') bad = 1;
            if (bad) break;
            if (k == 0) {
                // A '^' or '~' seen before the empty group stays set for what follows, so "^{}9"
                // is malformed just like "^9".
                p = q + 1; // an empty group stands for nothing
                elementStart = true;
                continue;
            }
            p = q + 1;
            produced = 1;
            break;
        }
        lit[0] = c;
        ++p;
        produced = 1;
        break;
    }
    if (pos) *pos = p;
    if (upper) *upper = up;
    if (lower) *lower = lo;
    if (optional) *optional = produced ? opt : 0;
    if (tilde) *tilde = produced ? til : 0;
    if (malformed) *malformed = bad;
    // An element writes all 201 bytes however short its text is, so a smaller buffer would be
    // overrun.
    if (literal) std::memcpy(literal, produced ? lit : "", produced ? sizeof lit : 1);
    if (placeholder) *placeholder = produced ? ph : 0;
    return produced && !bad;
}

// "99-99" gives 5, or 4 with placeholdersOnly, and sets allDigits. A '#' leaves allDigits at 0, as
// it also takes blanks and signs.
int GetPatternChars(const char* pattern, int placeholdersOnly, int* allDigits) {
    if (allDigits) *allDigits = 0;
    if (!pattern || !*pattern) return 0;
    int pos = 0, up = 0, lo = 0, bad = 0, count = 0, placeholders = 0, digits = 1;
    char lit[PML_PATT_MAX + 1], ph;
    while (EnumScPattern(pattern, &pos, lit, &ph, &up, &lo, nullptr, nullptr, &bad)) {
        if (ph) {
            ++placeholders;
            if (ph != '0' && ph != '9') digits = 0;
        }
        if (ph || !placeholdersOnly) ++count;
    }
    if (bad) return -1;
    if (allDigits) *allDigits = placeholders > 0 && digits;
    return count;
}

// Walks pattern and answer side by side. With insertLiterals, "99-99" turns "1234" into "12-34";
// without it the answer has to carry the '-' itself, and "1234" fails with 3.
int ApplyPattToAns(const char* pattern, const char* answer, char* out, int insertLiterals) {
    if (!out) return 0;
    if (!answer || !*answer) {
        out[0] = 0;
        return -1;
    }
    if (!pattern || !*pattern) {
        CopyBounded(out, answer, PML_PATT_MAX);
        return 0;
    }
    char res[PML_PATT_MAX + 1];
    size_t rn = 0;
    auto put = [&](char c) {
        if (rn < PML_PATT_MAX) res[rn++] = c;
    };
    const char* a = answer;
    int pos = 0, up = 0, lo = 0, opt = 0, til = 0, bad = 0;
    char lit[PML_PATT_MAX + 1], ph;
    auto fail = [&](int where) {
        out[0] = 0;
        // 0 means success, so a stop at the very start, as with the pattern "}", is reported as 1.
        return where > 0 ? where : 1;
    };
    while (EnumScPattern(pattern, &pos, lit, &ph, &up, &lo, &opt, &til, &bad)) {
        if (til) {
            bool litBlank = !ph && std::strchr(lit, ' ');
            while (IsBlankOrCtl(*a)) {
                // Leaves one blank for a literal that contains a blank, if a visible character
                // outside the literal follows. For "~ 9" and two blanks before a 5, the first
                // blank is skipped and the second matches the literal.
                if (litBlank && *a == ' ' && a[1] && uint8_t(a[1]) > 32 && !std::strchr(lit, a[1]))
                    break;
                ++a;
            }
        }
        if (!ph) {
            if (insertLiterals) {
                put(lit[0]);
            } else if (*a && std::strchr(lit, *a)) {
                // Any character of a group matches but its first is printed, so "{-/}" turns "/"
                // into "-".
                put(lit[0]);
                ++a;
            } else if (opt) {
                put(lit[0]);
            } else {
                return fail(pos);
            }
            continue;
        }
        if (!*a) {
            // These four need a character. The other placeholders print nothing once the answer
            // has run out, so "099" accepts "1".
            if (std::strchr("0LA&", ph)) return fail(pos);
            continue;
        }
        char c = *a;
        if (up) c = Upper(c);
        if (lo) c = LowerC(c);
        bool ok;
        switch (ph) {
        case '0':
        case '9':
            ok = IsDigit(c);
            break;
        case '#':
            ok = IsDigit(c) || c == ' ' || c == '+' || c == '-';
            break;
        case 'L':
        case '?':
            ok = IsLetter(c);
            break;
        case 'A':
        case 'a':
            ok = IsAlnum(c);
            break;
        default:
            ok = true;
            break; // '&' and 'C'
        }
        // An optional placeholder is not passed over on a mismatch: "9L" with "x" fails at 1
        // instead of trying 'L'.
        if (!ok) return fail(pos);
        put(c);
        ++a;
    }
    if (*a) return fail(pos);
    res[rn] = 0;
    std::memcpy(out, res, rn + 1);
    return 0;
}

namespace {

int FilterEmail(const char* ans, size_t start, char* out) {
    size_t end = std::strlen(ans);
    while (end > start && IsBlankOrCtl(ans[end - 1]))
        --end;
    // out has 200 bytes with the terminator, and leading blanks count towards this limit too.
    if (end > 199) return int(200);
    int allowedBefore = 0, allowedAfter = 0;
    bool at = false;
    for (size_t i = start; i < end; ++i) {
        char c = ans[i];
        if (IsAlnum(c) || c == '+' || c == '-' || c == '.' || c == '_') {
            if (at)
                ++allowedAfter;
            else
                ++allowedBefore;
        } else if (c == '@' && !at && allowedBefore > 0) {
            at = true;
        } else {
            return int(i + 1);
        }
    }
    if (!at || allowedAfter == 0) return int(end + 1);
    std::memcpy(out, ans + start, end - start);
    out[end - start] = 0;
    return 0;
}

int FilterPin(const char* ans, size_t start, int len, char* out) {
    for (int k = 0; k < len; ++k) {
        char c = ans[start + k];
        if (!c || !ChkCharBase26(c, 0)) return int(start + k + 1);
        out[k] = Upper(c);
    }
    // The loop met no terminator in the first len characters, so this one can be read. A trailing
    // blank fails here, while FilterEmail drops it.
    if (ans[start + len]) return int(start + len + 1);
    out[len] = 0;
    return 0;
}

int FilterPostal(const char* ans, size_t start, char* out) {
    char part[2][10];
    int n[2] = {0, 0};
    int which = 0;
    bool digits = true, alternating = true, letter = false;
    int k = 0; // characters collected over both parts
    size_t i = start;
    for (; ans[i]; ++i) {
        if (i >= 199) return int(i + 1);
        char c = ans[i];
        if (c == ' ' || c == '+' || c == '-' || c == '.' || c == ':') {
            // A separator may follow at most 5 digits or 3 letter-digit characters, so "123456
            // 789" fails at 7. This also keeps both parts together within 9 characters, which
            // all[10] relies on.
            if (which == 0 && n[0] > 0 && n[0] <= (digits ? 5 : 3)) {
                which = 1;
                continue;
            }
            if (which == 1 && n[1] == 0) continue;
            return int(i + 1);
        }
        if (IsAlnum(c)) {
            if (IsLetter(c)) {
                letter = true;
                digits = false;
            }
            // k runs on over both parts and letters are due where it is even: in "K1A 0B1" the 0
            // comes at k = 3.
            if ((k % 2 == 0) != IsLetter(c)) alternating = false;
            if (!digits && !alternating) return int(i + 1);
            int cap = which == 0 ? (letter ? 6 : 9) : (letter ? 3 : 4);
            if (n[which] >= cap) return int(i + 1);
            part[which][n[which]++] = Upper(c);
            ++k;
            continue;
        }
        if (!digits && !alternating) return int(i + 1);
    }
    int reached = int(i + 1);
    // Both forms print the characters of the two parts as one run, split
    // after its third (letter-digit) or fifth (digits) character.
    char all[10];
    std::memcpy(all, part[0], size_t(n[0]));
    std::memcpy(all + n[0], part[1], size_t(n[1]));
    int total = n[0] + n[1];
    auto split = [&](int at, char sep) {
        std::memcpy(out, all, size_t(at));
        out[at] = sep;
        std::memcpy(out + at + 1, all + at, size_t(total - at));
        out[total + 1] = 0;
        return 0;
    };
    if (alternating && !digits && ((n[0] == 6 && n[1] == 0) || (n[0] == 3 && n[1] == 3)))
        return split(3, ' ');
    if (digits && n[0] == 5 && n[1] == 0) {
        std::memcpy(out, all, 5);
        out[5] = 0;
        return 0;
    }
    // "123456789" and "12345 6789" both become "12345-6789".
    if (digits && ((n[0] == 9 && n[1] == 0) || (n[0] == 5 && n[1] == 4))) return split(5, '-');
    return reached;
}

} // namespace

// An empty answer or a kind outside 0 to 4 returns 0 with an empty out, so the result alone does
// not tell these from a pass.
int ApplyFilterToAns(int kind, const char* answer, char* out) {
    if (!out) return -1;
    out[0] = 0;
    if (!answer || !*answer) return 0;
    if (kind == 0) {
        CopyBounded(out, answer, 199);
        return 0;
    }
    if (kind < 0 || kind > 4) return 0;
    size_t start = 0;
    while (IsBlankOrCtl(answer[start]))
        ++start;
    int r;
    switch (kind) {
    case 1:
        r = FilterEmail(answer, start, out);
        break;
    case 2:
        r = FilterPin(answer, start, 4, out);
        break;
    case 3:
        r = FilterPin(answer, start, 5, out);
        break;
    default:
        r = FilterPostal(answer, start, out);
        break;
    }
    // A checker may have written characters without a terminator before it failed.
    if (r) out[0] = 0;
    return r;
}
