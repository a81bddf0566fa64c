// The automatic layout of dialog templates, in dialog units. The rules are
// those of resources.h: margins of 7, gaps of 4 (2 between check boxes and
// radio buttons), natural sizes by kind, stretching where a kind can use room.
#include "platform/ui/layout.h"

#include "platform/ui/internal.h"

#include <algorithm>
#include <climits>

namespace pui {

namespace {

// Works out a rectangle for the controls of a template in two recursive passes. Measure goes from
// the leaves up and yields natural sizes with stretch flags; Place goes from the top down, hands
// each node an area and ends in Set, which writes the rectangle into the template. PlaceStack
// joins the two, measuring its children again before it divides the area. Run must place the
// button bars before the remaining nodes, because each bar shrinks the area left and a bottom bar
// also lowers the limit Set checks against.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kButtonW = 50;
constexpr int kButtonH = 14;

struct Natural {
    int w = 0, h = 0;
    bool stretchW = false, stretchH = false;
};

// Empty text still counts as one line, so a label without text keeps a height of 8.
int Lines(const std::string& s) {
    return 1 + int(std::count(s.begin(), s.end(), '\n'));
}

// The kind is tested first so that the control index is not used for a container node.
bool IsTick(const DialogTemplate& t, const LayoutNode& n) {
    if (n.kind != NodeKind::Control) return false;
    CtlKind k = t.controls[n.control].kind;
    return k == CtlKind::Check || k == CtlKind::Radio;
}

// Flags left out of a braced list stay false, so such a kind keeps its natural size. A button with
// text 30 wide gets max(50, 40) = 50; with text 60 wide it gets 70.
Natural ControlNatural(const TemplateControl& c) {
    Natural n;
    int tw = TextWidthDlu(c.text);
    switch (c.kind) {
    case CtlKind::Label:
        n = {tw + 1, 8 * Lines(c.text)};
        break;
    case CtlKind::Static:
        n = {tw + 1, 8 * Lines(c.text), true};
        break;
    case CtlKind::Edit:
    case CtlKind::Rich:
        if (c.styles & kStyleMultiLine)
            n = {40, 40, true, true};
        else
            n = {40, 14, true};
        break;
    case CtlKind::Check:
    case CtlKind::Radio:
        n = {tw + 14, 10};
        break;
    case CtlKind::Button:
        n = {std::max(kButtonW, tw + 10), kButtonH};
        break;
    case CtlKind::IconButton:
        n = {24, 24};
        break;
    case CtlKind::Combo:
        n = {40, 14, true};
        break;
    case CtlKind::List:
        n = {40, 40, true, true};
        break;
    case CtlKind::Tree:
    case CtlKind::Grid:
        n = {60, 60, true, true};
        break;
    case CtlKind::Progress:
        n = {40, 10, true};
        break;
    case CtlKind::UpDown:
        n = {11, 14};
        break;
    case CtlKind::ColourWell:
        n = {30, 14};
        break;
    case CtlKind::Frame:
        n = {20, 20, true, true};
        break;
    case CtlKind::Icon:
        n = {21, 20};
        break;
    case CtlKind::Custom:
        n = {20, 14, true};
        break;
    case CtlKind::GroupBox:
        n = {tw + 12, 16, true};
        break;
    }
    return n;
}

class Layout {
public:
    explicit Layout(DialogTemplate& t) : t_(t) {}

    Natural Measure(const LayoutNode& n) {
        Natural r;
        switch (n.kind) {
        case NodeKind::Control:
            r = ControlNatural(t_.controls[n.control]);
            break;
        case NodeKind::Column:
        case NodeKind::Group:
        case NodeKind::Buttons: {
            // A button bar on the right stacks downwards like a column; the other bars run across.
            bool vertical = n.kind != NodeKind::Buttons || n.right;
            const LayoutNode* prev = nullptr;
            for (const auto& c : n.children) {
                if (c.placed) continue;
                Natural cn = Measure(c);
                if (vertical) {
                    if (prev) r.h += Gap(*prev, c);
                    r.h += cn.h;
                    r.w = std::max(r.w, cn.w);
                } else {
                    if (prev) r.w += kGap;
                    r.w += cn.w;
                    r.h = std::max(r.h, cn.h);
                }
                r.stretchW |= cn.stretchW;
                r.stretchH |= cn.stretchH;
                prev = &c;
            }
            // The 12 and 17 added here are the insets Place takes off again for the inner area, so
            // both must change together. Content of 80x30 makes a box of at least 92x47.
            if (n.kind == NodeKind::Group) {
                Natural box = ControlNatural(t_.controls[n.control]);
                r.w = std::max(r.w + 12, box.w);
                r.h += 11 + 6;
                r.stretchW = true;
            }
            if (n.kind == NodeKind::Column) r.stretchW = true;
            break;
        }
        case NodeKind::Row: {
            bool first = true;
            for (const auto& c : n.children) {
                if (c.placed) continue;
                Natural cn = Measure(c);
                if (!first) r.w += kGap;
                r.w += cn.w;
                r.h = std::max(r.h, cn.h);
                r.stretchW |= cn.stretchW;
                r.stretchH |= cn.stretchH;
                first = false;
            }
            break;
        }
        }
        // Zero means not fixed. A fixed size also drops the stretch flag, or the node would still
        // take a share of the spare room.
        if (n.fixedW) {
            r.w = n.fixedW;
            r.stretchW = false;
        }
        if (n.fixedH) {
            r.h = n.fixedH;
            r.stretchH = false;
        }
        return r;
    }

    int Gap(const LayoutNode& a, const LayoutNode& b) const {
        return IsTick(t_, a) && IsTick(t_, b) ? 2 : kGap;
    }

    void Place(const LayoutNode& n, DluRect area) {
        switch (n.kind) {
        case NodeKind::Control:
            Set(n.control, area);
            break;
        case NodeKind::Group: {
            Set(n.control, area);
            DluRect inner{area.x + 6, area.y + 11, area.w - 12, area.h - 17};
            PlaceStack(n, inner, true);
            break;
        }
        case NodeKind::Column:
            PlaceStack(n, area, true);
            break;
        case NodeKind::Row:
            PlaceStack(n, area, false);
            break;
        case NodeKind::Buttons:
            PlaceStack(n, area, n.right);
            break;
        }
        // Children with their own position took no part in measuring or stacking. Their rectangle
        // is used as it stands, without adding the parent's origin.
        for (const auto& c : n.children)
            if (c.placed) Place(c, c.at);
    }

    // Stacks the children along one axis; the room left over goes to the
    // children that can stretch along it, in equal shares.
    void PlaceStack(const LayoutNode& n, DluRect area, bool vertical) {
        std::vector<const LayoutNode*> kids;
        std::vector<Natural> nat;
        for (const auto& c : n.children) {
            if (c.placed) continue;
            kids.push_back(&c);
            nat.push_back(Measure(c));
        }
        if (kids.empty()) return;
        int used = 0, stretchers = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (i) used += vertical ? Gap(*kids[i - 1], *kids[i]) : kGap;
            used += vertical ? nat[i].h : nat[i].w;
            stretchers += (vertical ? nat[i].stretchH : nat[i].stretchW) ? 1 : 0;
        }
        // Negative when the children need more than the area; nothing shrinks along the axis then,
        // and they run past its end.
        int room = (vertical ? area.h : area.w) - used;
        // A button bar at the bottom lines up on the right.
        int pos = vertical ? area.y : area.x;
        if (!vertical && n.kind == NodeKind::Buttons && room > 0) pos += room;
        int extra = room > 0 && stretchers ? room : 0;
        int given = 0, seen = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            if (i) pos += vertical ? Gap(*kids[i - 1], *kids[i]) : kGap;
            bool stretch = vertical ? nat[i].stretchH : nat[i].stretchW;
            int len = vertical ? nat[i].h : nat[i].w;
            if (stretch && extra) {
                ++seen;
                // The last stretching child takes what the integer division left over: 10 units
                // among three give 3, 3 and 4.
                int share = seen == stretchers ? extra - given : extra / stretchers;
                given += share;
                len += share;
            }
            DluRect r;
            if (vertical) {
                // Buttons stacked on the right all take the bar's width, so they come out equally
                // wide.
                bool fill = nat[i].stretchW || n.kind == NodeKind::Buttons;
                r = {area.x, pos, fill ? area.w : std::min(nat[i].w, area.w), len};
            } else {
                int h = nat[i].stretchH ? area.h : std::min(nat[i].h, area.h);
                // Centres a low control against the first 14 units, not the whole row, so it lines
                // up with a one-line edit even beside a tall list. A check box 10 high moves down
                // by 2, a label 8 high by 3.
                int off = nat[i].stretchH ? 0 : std::max(0, (std::min(area.h, kButtonH) - h) / 2);
                r = {pos, area.y + off, len, h};
            }
            Place(*kids[i], r);
            pos += len;
        }
    }

    // A control's own position wins over the computed one. A misfit only adds a warning; the
    // rectangle is kept.
    void Set(int index, DluRect r) {
        TemplateControl& c = t_.controls[index];
        c.rect = c.placed ? c.at : r;
        const DluRect& q = c.rect;
        // What flows above a button bar at the bottom ends above it.
        const int bottom = c.placed ? t_.height : std::min(t_.height, flowBottom_);
        if (q.x < 0 || q.y < 0 || q.x + q.w > t_.width || q.y + q.h > bottom)
            t_.warnings.push_back("control " + std::to_string(c.id) + " does not fit (" +
                                  std::to_string(q.x) + "," + std::to_string(q.y) + " " +
                                  std::to_string(q.w) + "x" + std::to_string(q.h) + ")");
    }

    void Run() {
        // A dialog of 200x100 starts with an area of 186x86 at 7,7. A bottom bar 14 high then goes
        // to y 79 and leaves a height of 65, so the flow ends at 72.
        DluRect area{kMargin, kMargin, t_.width - 2 * kMargin, t_.height - 2 * kMargin};
        LayoutNode content;
        content.kind = NodeKind::Column;
        for (const auto& c : t_.root.children) {
            // Bars take their space in template order: a right bar that comes first keeps the full
            // height, and a later bottom bar gets only the narrowed width.
            if (c.kind != NodeKind::Buttons || c.placed) continue;
            Natural bn = Measure(c);
            if (c.right) {
                int w = std::max(bn.w, kButtonW);
                Place(c, {area.x + area.w - w, area.y, w, std::max(bn.h, area.h)});
                area.w -= w + kMargin;
            } else {
                Place(c, {area.x, area.y + area.h - bn.h, area.w, bn.h});
                // Set only after the bar is placed, since its own buttons reach below this limit
                // and would be reported.
                flowBottom_ = area.y + area.h - bn.h;
                area.h -= bn.h + kMargin;
            }
        }
        // The nodes are copied, but their control indexes still point into the template, so the
        // results land there. Bars with their own position come along and are placed by Place's
        // last loop.
        for (const auto& c : t_.root.children)
            if (c.kind != NodeKind::Buttons || c.placed) content.children.push_back(c);
        Place(content, area);
    }

private:
    DialogTemplate& t_;
    // Until a bottom bar is placed, the dialog's height is the only lower limit.
    int flowBottom_ = INT_MAX;
};

} // namespace

void LayoutTemplate(DialogTemplate& t) {
    // Keeps warnings from piling up when a template is laid out again.
    t.warnings.clear();
    Layout(t).Run();
    t.laidOut = true;
}

} // namespace pui
