// The tree control and the rich text control.
#include "platform/ui/internal.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <unordered_map>

namespace pui {

namespace {

// An item keeps its record in column 0 under user roles: +1 the caller's data, +2 its handle, and
// +3 and +4 the plain and selected image index, written as bare numbers below. A further role has
// to start at +5.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kHandleRole = Qt::UserRole + 2;

// State of one tree control, kept in its WndImpl. The item pointers are borrowed, since the
// QTreeWidget owns the items, so whatever destroys an item must also drop its entry here.
class TreeExtra : public QObject {
public:
    std::unordered_map<TreeCtl::Item, QTreeWidgetItem*> items;
    // Handles count up from 1 and are not reused, so the handle of a deleted item finds nothing
    // instead of a newer item. 0 stands for no item.
    TreeCtl::Item next = 1;
    std::vector<QIcon> images;
    TreeCtl::Item dropHilight = 0;
};

QTreeWidget* TreeOf(const TreeCtl* t) {
    return qobject_cast<QTreeWidget*>(WndImpl::Of(t)->widget.data());
}

// Made on first use, even from const methods. The cast is unchecked and relies on a tree control's
// extra holding nothing but a TreeExtra.
TreeExtra* Extra(const TreeCtl* t) {
    WndImpl* d = WndImpl::Of(t);
    if (!d->extra) d->extra = std::make_unique<TreeExtra>();
    return static_cast<TreeExtra*>(d->extra.get());
}

// Null for a handle that was never given out or whose item is gone; the methods below rely on this
// to turn stale handles into a harmless result.
QTreeWidgetItem* ItemOf(const TreeCtl* t, TreeCtl::Item h) {
    auto& m = Extra(t)->items;
    auto it = m.find(h);
    return it == m.end() ? nullptr : it->second;
}

TreeCtl::Item HandleOf(const QTreeWidgetItem* it) {
    return it ? TreeCtl::Item(it->data(0, kHandleRole).toULongLong()) : 0;
}

// Drops the entries of the item and everything below it. It reads children and handles from the
// items themselves, so it must run before they are deleted.
void Forget(TreeExtra* x, QTreeWidgetItem* it) {
    for (int i = 0; i < it->childCount(); ++i)
        Forget(x, it->child(i));
    x->items.erase(HandleOf(it));
}

void ApplyIcon(TreeCtl* t, QTreeWidgetItem* it, bool selected) {
    auto& imgs = Extra(t)->images;
    int idx = it->data(0, selected ? Qt::UserRole + 4 : Qt::UserRole + 3).toInt();
    // An index outside the list clears the icon: with three images, both -1 and 3 leave the item
    // without one.
    it->setIcon(0, idx >= 0 && idx < int(imgs.size()) ? imgs[idx] : QIcon());
}

} // namespace

void TreeCtl::SetImages(const std::vector<Image>& images) {
    auto& v = Extra(this)->images;
    v.clear();
    for (const auto& i : images)
        v.emplace_back(QPixmap::fromImage(ToQImage(i)));
    if (auto* tr = TreeOf(this)) {
        if (!images.empty()) tr->setIconSize(QSize(images[0].width, images[0].height));
        // Items store indices, not pictures, so a new list takes effect on existing items once
        // their icons are set again.
        for (auto& p : Extra(this)->items)
            ApplyIcon(this, p.second, p.second->isSelected());
    }
}

TreeCtl::Item TreeCtl::InsertItem(Item parent, std::string_view text, int image, int selectedImage,
                                  intptr_t data, Item after) {
    QTreeWidget* tr = TreeOf(this);
    if (!tr) return 0;
    QTreeWidgetItem* p = parent == kRoot ? nullptr : ItemOf(this, parent);
    // An unknown parent makes the insertion fail; the item does not land at the top level instead.
    if (parent != kRoot && !p) return 0;
    auto* it = new QTreeWidgetItem(QStringList{ToQ(text)});
    TreeExtra* x = Extra(this);
    Item h = x->next++;
    it->setData(0, kHandleRole, qulonglong(h));
    it->setData(0, kDataRole, qlonglong(data));
    it->setData(0, Qt::UserRole + 3, image);
    // A negative selectedImage means that the item looks the same when selected.
    it->setData(0, Qt::UserRole + 4, selectedImage < 0 ? image : selectedImage);
    // Qt draws a check box only for an item that has a check state, so the unchecked state has to
    // be set explicitly.
    if (styles_ & kStyleCheckBoxes) it->setCheckState(0, Qt::Unchecked);
    int count = p ? p->childCount() : tr->topLevelItemCount();
    // Appending is the default and also covers an unknown after. Among siblings A, B, C, after B
    // gives 1 + 1 = 2, between B and C. An after with a different parent is found at -1, which
    // gives 0, the front.
    int index = count;
    if (after == kFirst)
        index = 0;
    else if (after != kLast) {
        QTreeWidgetItem* a = ItemOf(this, after);
        if (a) index = (p ? p->indexOfChild(a) : tr->indexOfTopLevelItem(a)) + 1;
    }
    {
        WndImpl* d = WndImpl::Of(this);
        bool old = d->programmatic;
        // The flag marks signals raised meanwhile as caused by code, not by the user. The old
        // value is put back, not false, so that a call nested in another such change does not end
        // the outer one's mark.
        d->programmatic = true;
        if (p)
            p->insertChild(index, it);
        else
            tr->insertTopLevelItem(index, it);
        d->programmatic = old;
    }
    x->items[h] = it;
    ApplyIcon(this, it, false);
    return h;
}

bool TreeCtl::DeleteItem(Item item) {
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!it) return false;
    WndImpl* d = WndImpl::Of(this);
    bool old = d->programmatic;
    d->programmatic = true;
    // Must come before the delete, which destroys the whole subtree that Forget walks. Deleting
    // can also move the current item, hence the flag around both.
    Forget(Extra(this), it);
    delete it;
    d->programmatic = old;
    return true;
}

void TreeCtl::DeleteAllItems() {
    if (auto* tr = TreeOf(this)) {
        WndImpl* d = WndImpl::Of(this);
        bool old = d->programmatic;
        d->programmatic = true;
        tr->clear();
        // The handle counter is not reset, so handles from before the clearing stay unknown.
        Extra(this)->items.clear();
        d->programmatic = old;
    }
}

int TreeCtl::GetCount() const {
    // Counts items on every level, in collapsed branches too, as the map has an entry for each
    // one.
    return int(Extra(this)->items.size());
}

std::string TreeCtl::GetItemText(Item item) const {
    QTreeWidgetItem* it = ItemOf(this, item);
    return it ? FromQ(it->text(0)) : std::string();
}

void TreeCtl::SetItemText(Item item, std::string_view text) {
    if (QTreeWidgetItem* it = ItemOf(this, item)) it->setText(0, ToQ(text));
}

intptr_t TreeCtl::GetItemData(Item item) const {
    QTreeWidgetItem* it = ItemOf(this, item);
    return it ? intptr_t(it->data(0, kDataRole).toLongLong()) : 0;
}

void TreeCtl::SetItemData(Item item, intptr_t data) {
    if (QTreeWidgetItem* it = ItemOf(this, item)) it->setData(0, kDataRole, qlonglong(data));
}

void TreeCtl::SetItemImage(Item item, int image, int selectedImage) {
    if (QTreeWidgetItem* it = ItemOf(this, item)) {
        it->setData(0, Qt::UserRole + 3, image);
        it->setData(0, Qt::UserRole + 4, selectedImage);
        ApplyIcon(this, it, it->isSelected());
    }
}

// Gives the plain image's index even while the item is selected, and -1 for an unknown item.
int TreeCtl::GetItemImage(Item item) const {
    QTreeWidgetItem* it = ItemOf(this, item);
    return it ? it->data(0, Qt::UserRole + 3).toInt() : -1;
}

// A top-level item has no parent in Qt and gives 0, the same as an unknown handle.
TreeCtl::Item TreeCtl::GetParentItem(Item item) const {
    QTreeWidgetItem* it = ItemOf(this, item);
    return it ? HandleOf(it->parent()) : 0;
}

// Together with GetNextSibling this walks the tree: start at kRoot for the first top-level item,
// then take siblings until 0.
TreeCtl::Item TreeCtl::GetChildItem(Item item) const {
    QTreeWidget* tr = TreeOf(this);
    if (!tr) return 0;
    if (item == kRoot) return tr->topLevelItemCount() ? HandleOf(tr->topLevelItem(0)) : 0;
    QTreeWidgetItem* it = ItemOf(this, item);
    return it && it->childCount() ? HandleOf(it->child(0)) : 0;
}

TreeCtl::Item TreeCtl::GetNextSibling(Item item) const {
    QTreeWidget* tr = TreeOf(this);
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!tr || !it) return 0;
    QTreeWidgetItem* p = it->parent();
    int i = p ? p->indexOfChild(it) : tr->indexOfTopLevelItem(it);
    int n = p ? p->childCount() : tr->topLevelItemCount();
    if (i + 1 >= n) return 0;
    return HandleOf(p ? p->child(i + 1) : tr->topLevelItem(i + 1));
}

// This is the current item, the one with the focus; where several can be selected,
// GetSelectedItems gives the rest.
TreeCtl::Item TreeCtl::GetSelection() const {
    QTreeWidget* tr = TreeOf(this);
    return tr ? HandleOf(tr->currentItem()) : 0;
}

// Selects on behalf of code, with the flag raised; ChooseItem is the counterpart that acts as the
// user. An unknown handle leaves the tree with no current item.
void TreeCtl::SelectItem(Item item) {
    QTreeWidget* tr = TreeOf(this);
    if (!tr) return;
    WndImpl* d = WndImpl::Of(this);
    bool old = d->programmatic;
    d->programmatic = true;
    QTreeWidgetItem* prev = tr->currentItem();
    QTreeWidgetItem* it = ItemOf(this, item);
    tr->setCurrentItem(it);
    // An item has a single icon here, so the selected picture is swapped by hand. The old item
    // goes first: if it is also the new one, it still ends with its selected picture.
    if (prev) ApplyIcon(this, prev, false);
    if (it) ApplyIcon(this, it, true);
    d->programmatic = old;
}

// Acts as the user would, so it refuses when the control is hidden or disabled and leaves the
// programmatic flag alone. Choosing the item that is already current returns true but changes
// nothing, so no notice follows.
bool TreeCtl::ChooseItem(Item item) {
    QTreeWidget* tr = TreeOf(this);
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!tr || !it || !IsShown() || !IsEnabled()) return false;
    QTreeWidgetItem* prev = tr->currentItem();
    tr->setCurrentItem(it); // currentItemChanged sends the notice
    if (prev) ApplyIcon(this, prev, false);
    ApplyIcon(this, it, true);
    return true;
}

std::vector<TreeCtl::Item> TreeCtl::GetSelectedItems() const {
    std::vector<Item> v;
    QTreeWidget* tr = TreeOf(this);
    if (!tr) return v;
    // Outside extended selection the current item stands for the selection, giving one handle or
    // none.
    if (tr->selectionMode() != QAbstractItemView::ExtendedSelection) {
        if (Item one = GetSelection()) v.push_back(one);
        return v;
    }
    // In the order the items show, not the order they were chosen.
    for (QTreeWidgetItemIterator it(tr, QTreeWidgetItemIterator::Selected); *it; ++it)
        v.push_back(HandleOf(*it));
    return v;
}

void TreeCtl::SetItemSelected(Item item, bool selected) {
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!it) return;
    WndImpl* d = WndImpl::Of(this);
    bool old = d->programmatic;
    d->programmatic = true;
    it->setSelected(selected);
    d->programmatic = old;
}

// Replaces the selection as a user would, but with one notice for the whole list. Unknown handles
// are skipped; if none is known, the selection ends up empty and the notice carries 0.
bool TreeCtl::ChooseItems(const std::vector<Item>& items) {
    QTreeWidget* tr = TreeOf(this);
    if (!tr || !IsShown() || !IsEnabled()) return false;
    WndImpl* d = WndImpl::Of(this);
    bool old = d->programmatic;
    d->programmatic = true;
    tr->clearSelection();
    QTreeWidgetItem* last = nullptr;
    for (Item h : items) {
        if (QTreeWidgetItem* it = ItemOf(this, h)) {
            // Where only one item may be selected, the last known handle wins: of items 3 and 5,
            // only 5 stays selected.
            if (tr->selectionMode() != QAbstractItemView::ExtendedSelection) tr->clearSelection();
            it->setSelected(true);
            last = it;
        }
    }
    // NoUpdate moves the current item without touching the selection just built; a plain
    // setCurrentItem would reduce it to this one item.
    if (last) tr->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
    d->programmatic = old;
    // Sent by hand, as the changes above were made under the flag, and only after the flag is
    // restored, so that the receiver's own actions are not marked as programmatic.
    DispatchFrom(this, Notify::SelChange, -1, -1, intptr_t(HandleOf(last)));
    return true;
}

// Only sends the notice: the selection stays as it is, and the handle is passed on without being
// looked up.
bool TreeCtl::RightClickItem(Item item) {
    if (!TreeOf(this) || !IsShown() || !IsEnabled()) return false;
    DispatchFrom(this, Notify::RClick, -1, -1, intptr_t(item));
    return true;
}

bool TreeCtl::BeginDragItem(Item item) {
    if (!TreeOf(this) || !IsShown() || !IsEnabled()) return false;
    DispatchFrom(this, Notify::BeginDrag, -1, -1, intptr_t(item));
    return true;
}

TreeCtl::Item TreeCtl::HitTest(int x, int y) const {
    QTreeWidget* tr = TreeOf(this);
    // The point is relative to the whole control, while itemAt expects viewport coordinates, which
    // a frame or header shifts. Empty space gives 0.
    return tr ? HandleOf(tr->itemAt(tr->viewport()->mapFrom(tr, QPoint(x, y)))) : 0;
}

void TreeCtl::SelectDropTarget(Item item) {
    TreeExtra* x = Extra(this);
    if (x->dropHilight == item) return;
    // An empty brush gives the item back its default background. Passing 0 or an unknown handle
    // therefore just removes the highlight.
    if (QTreeWidgetItem* old = ItemOf(this, x->dropHilight)) old->setBackground(0, QBrush());
    x->dropHilight = item;
    if (QTreeWidgetItem* it = ItemOf(this, item))
        it->setBackground(0, QApplication::palette().brush(QPalette::Highlight));
}

TreeCtl::Item TreeCtl::GetDropHilight() const {
    TreeExtra* x = Extra(this);
    // The highlighted item may have been deleted since, so its handle is looked up before it is
    // given out.
    return ItemOf(this, x->dropHilight) ? x->dropHilight : 0;
}

Rect TreeCtl::GetItemRect(Item item) const {
    QTreeWidget* tr = TreeOf(this);
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!tr || !it) return {};
    QRect r = tr->visualItemRect(it);
    r.translate(tr->viewport()->mapTo(tr, QPoint(0, 0)));
    // QRect's right and bottom are the last pixels inside, while Rect takes the edges just past
    // them: left 10 and width 50 give right() 59, stored as 60.
    return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// Opens or closes on behalf of code, under the flag; OpenItem is the user's way and lets the
// notice go out.
void TreeCtl::Expand(Item item, bool expand) {
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!it) return;
    WndImpl* d = WndImpl::Of(this);
    bool old = d->programmatic;
    d->programmatic = true;
    it->setExpanded(expand);
    d->programmatic = old;
}

bool TreeCtl::OpenItem(Item item) {
    QTreeWidgetItem* it = ItemOf(this, item);
    if (!it || !IsShown() || !IsEnabled()) return false;
    if (it->isExpanded()) return true;
    it->setExpanded(true); // the tree sends the notice
    return true;
}

bool TreeCtl::IsExpanded(Item item) const {
    QTreeWidgetItem* it = ItemOf(this, item);
    return it && it->isExpanded();
}

void TreeCtl::SetItemCheck(Item item, bool checked) {
    if (QTreeWidgetItem* it = ItemOf(this, item))
        it->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TreeCtl::GetItemCheck(Item item) const {
    QTreeWidgetItem* it = ItemOf(this, item);
    // A partly checked item, or one that never had a check state, counts as not checked.
    return it && it->checkState(0) == Qt::Checked;
}

// ---- rich text ----

namespace {

QTextEdit* RichOf(const RichCtl* r) {
    return qobject_cast<QTextEdit*>(WndImpl::Of(r)->widget.data());
}

// Fills every field and sets the full mask, even for properties the Qt format lacks: a missing
// face becomes empty, a missing size or colour 0. Weights from Bold upwards count as bold.
CharFormat FromQFormat(const QTextCharFormat& f) {
    CharFormat c;
    c.mask = CharFormat::kAll;
    c.bold = f.fontWeight() >= QFont::Bold;
    c.italic = f.fontItalic();
    c.underline = f.fontUnderline();
    c.strikeOut = f.fontStrikeOut();
    QStringList fam = f.fontFamilies().toStringList();
    c.face = fam.isEmpty() ? std::string() : FromQ(fam.front());
    // A twip is a twentieth of a point, so 10.5 points become 210.
    c.sizeTwips = qRound(f.fontPointSize() * 20.0);
    c.colour = f.hasProperty(QTextFormat::ForegroundBrush) ? FromQColor(f.foreground().color()) : 0;
    return c;
}

// Sets only the properties named in the mask. The callers merge the result, and a merge leaves
// properties that are not set as they were.
QTextCharFormat ToQFormat(const CharFormat& c) {
    QTextCharFormat f;
    if (c.mask & CharFormat::kBold) f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    if (c.mask & CharFormat::kItalic) f.setFontItalic(c.italic);
    if (c.mask & CharFormat::kUnderline) f.setFontUnderline(c.underline);
    if (c.mask & CharFormat::kStrikeOut) f.setFontStrikeOut(c.strikeOut);
    if (c.mask & CharFormat::kFace) f.setFontFamilies(QStringList{ToQ(c.face)});
    // A size of 0, which FromQFormat gives for text without a point size, is not written back.
    if ((c.mask & CharFormat::kSize) && c.sizeTwips > 0) f.setFontPointSize(c.sizeTwips / 20.0);
    if (c.mask & CharFormat::kColour) f.setForeground(ToQColor(c.colour));
    return f;
}

// Clears the mask bits of the fields in which b differs from a.
void Narrow(CharFormat& a, const CharFormat& b) {
    // A cleared bit stays cleared: for bold, plain, bold the second piece removes kBold, and the
    // third, though equal to the first, does not bring it back.
    if (a.bold != b.bold) a.mask &= ~CharFormat::kBold;
    if (a.italic != b.italic) a.mask &= ~CharFormat::kItalic;
    if (a.underline != b.underline) a.mask &= ~CharFormat::kUnderline;
    if (a.strikeOut != b.strikeOut) a.mask &= ~CharFormat::kStrikeOut;
    if (a.face != b.face) a.mask &= ~CharFormat::kFace;
    if (a.sizeTwips != b.sizeTwips) a.mask &= ~CharFormat::kSize;
    if (a.colour != b.colour) a.mask &= ~CharFormat::kColour;
}

// Compares the values and ignores the masks, which suits GetRuns, where both sides come from
// FromQFormat with the full mask.
bool SameFormat(const CharFormat& a, const CharFormat& b) {
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.face == b.face && a.sizeTwips == b.sizeTwips &&
           a.colour == b.colour;
}

} // namespace

void RichCtl::SetCharFormat(const CharFormat& fmt) {
    QTextEdit* e = RichOf(this);
    if (!e) return;
    QTextCursor c = e->textCursor();
    // With a selection the text itself changes; without one, only the format that the next typed
    // text will take.
    if (c.hasSelection())
        c.mergeCharFormat(ToQFormat(fmt));
    else
        e->mergeCurrentCharFormat(ToQFormat(fmt));
}

// For a selection, the mask tells which fields are the same throughout; a field whose bit is
// cleared still holds the first piece's value.
CharFormat RichCtl::GetCharFormat() const {
    QTextEdit* e = RichOf(this);
    if (!e) return {};
    QTextCursor c = e->textCursor();
    if (!c.hasSelection()) return FromQFormat(c.charFormat());
    int s = c.selectionStart(), t = c.selectionEnd();
    bool first = true;
    CharFormat out;
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            // The selection runs from s up to but not including t. For s = 8, a fragment at 5 of
            // length 3 ends at 8 and is skipped. If no fragment is touched, as when only a
            // paragraph break is selected, the result stays a default CharFormat.
            if (f.position() + f.length() <= s || f.position() >= t) continue;
            CharFormat cf = FromQFormat(f.charFormat());
            if (first)
                out = cf;
            else
                Narrow(out, cf);
            first = false;
        }
    }
    return out;
}

void RichCtl::SetDefaultFormat(const CharFormat& fmt) {
    QTextEdit* e = RichOf(this);
    if (!e) return;
    QTextCharFormat f = ToQFormat(fmt);
    QTextCursor c(e->document());
    // Selecting through a separate cursor reaches all existing text and leaves the user's own
    // selection alone.
    c.select(QTextCursor::Document);
    c.mergeCharFormat(f);
    // Text typed into an empty control takes its block's format.
    c.mergeBlockCharFormat(f);
    e->mergeCurrentCharFormat(f);
}

std::vector<RichCtl::Run> RichCtl::GetRuns() const {
    std::vector<Run> runs;
    QTextEdit* e = RichOf(this);
    if (!e) return runs;
    // Joins neighbours of equal format, as Qt may split text more finely than its formats differ:
    // bold "ab", a bold break and bold "cd" come out as one run.
    auto add = [&](const std::string& text, const CharFormat& cf) {
        if (!runs.empty() && SameFormat(runs.back().format, cf))
            runs.back().text += text;
        else
            runs.push_back(Run{text, cf});
    };
    for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next()) {
        // A break stands between two paragraphs, so the first block adds none. It takes the format
        // of the block it opens, which is where AppendRun stores it.
        if (b != e->document()->begin()) add("\n", FromQFormat(b.charFormat()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            add(FromQ(f.text()), FromQFormat(f.charFormat()));
        }
    }
    return runs;
}

void RichCtl::SetRuns(const std::vector<Run>& runs) {
    QTextEdit* e = RichOf(this);
    if (!e) return;
    e->clear();
    for (const auto& r : runs)
        AppendRun(r);
}

void RichCtl::AppendRun(const Run& run) {
    QTextEdit* e = RichOf(this);
    if (!e) return;
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::End);
    CharFormat all = run.format;
    // The run's whole format is applied whatever its mask says, so that fields left out of the
    // mask are not taken over from the text before it.
    all.mask = CharFormat::kAll;
    QTextCharFormat f = ToQFormat(all);
    // Paragraph breaks keep the run's format too.
    QStringList parts = ToQ(run.text).split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i) c.insertBlock(QTextBlockFormat(), f);
        c.insertText(parts[i], f);
    }
}

int RichCtl::GetTextLength() const {
    QTextEdit* e = RichOf(this);
    // Qt counts the final paragraph's end as a character, so an empty document has 1. Each break
    // between paragraphs counts as one: "ab" and "c" on two lines give 5 - 1 = 4.
    return e ? e->document()->characterCount() - 1 : 0;
}

void RichCtl::Cut() {
    if (QTextEdit* e = RichOf(this)) e->cut();
}
void RichCtl::Copy() {
    if (QTextEdit* e = RichOf(this)) e->copy();
}
void RichCtl::Paste() {
    if (QTextEdit* e = RichOf(this)) e->paste();
}
void RichCtl::PastePlain() {
    QTextEdit* e = RichOf(this);
    ClipData d;
    // Inserts just the clipboard's text, which takes the format at the cursor and replaces any
    // selection; Paste lets Qt bring in formatting too.
    if (e && ClipboardGet(d) && d.HasText()) e->insertPlainText(ToQ(d.Text()));
}
void RichCtl::Undo() {
    if (QTextEdit* e = RichOf(this)) e->undo();
}
bool RichCtl::CanPaste() const {
    QTextEdit* e = RichOf(this);
    return e && !e->isReadOnly() && e->canPaste();
}
bool RichCtl::CanPastePlain() const {
    QTextEdit* e = RichOf(this);
    // Asks for text in particular, since canPaste also accepts other content that PastePlain could
    // not use.
    return e && !e->isReadOnly() && ClipboardHas(kClipText);
}
bool RichCtl::CanUndo() const {
    QTextEdit* e = RichOf(this);
    return e && e->document()->isUndoAvailable();
}

} // namespace pui
