// The grid control: a table model of text cells shown by one view, with one
// editor at a time for the cell being edited (no widget per cell).
#include "platform/ui/internal.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace pui {

namespace {

using Kind = GridCtl::CellKind;

// The cell an editor is open on (column, row), kept on the editor.
constexpr const char* kCellRole = "zqCell";

// One cell's stored state. A cell starts with no text, no kind of its own and no colours, and this
// default is what inserted rows and columns are filled with.
struct Cell {
    // The value whatever the kind: a check cell holds "1" or "0", a radio cell the zero-based
    // index of its choice as digits, a drop-down the text of the choice itself.
    QString text;
    int8_t kind = -1; // -1: the column's
    // Says whether fg and bg count at all. A separate flag is needed because 0 is also a colour
    // value a cell may be given.
    bool coloured = false;
    Colour fg = 0, bg = 0;
};

// Holds all the grid's data with zero-based indexes, while GridCtl's public methods take 1-based
// ones. The begin/end calls of the Qt base are made public because GridCtl changes the rows and
// columns directly and has to bracket each change itself.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(GridCtl* g) : ctl(g) {}
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endRemoveRows;
    GridCtl* ctl;
    // Each inner vector is exactly cols long, and rowHeaders has one entry per row. data() and the
    // delegate index without range checks, so whatever adds or removes rows or columns must keep
    // these sizes in step.
    std::vector<std::vector<Cell>> rows;
    int cols = 0;
    // The column vectors run parallel to the columns and are resized together in SetColCount. A
    // row header left null stands for the row's number.
    std::vector<QString> colHeaders, rowHeaders;
    std::vector<Kind> colKinds;
    std::vector<QStringList> colChoices;
    std::vector<int> colAlign;
    bool readOnly = false;
    // The nesting depth of BeginUpdate. While it is above zero, Changed only sets dirty, and the
    // outermost EndUpdate sends one signal for the whole table.
    int batch = 0;
    bool dirty = false;

    int rowCount(const QModelIndex& = {}) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return cols; }

    // A cell's own kind wins over its column's. With column 2 set to Check and one cell in it set
    // to ReadOnly, that cell answers ReadOnly and its neighbours Check. A row out of range falls
    // back to the column's kind, and a column out of range to Edit.
    Kind KindAt(int r, int c) const {
        if (r >= 0 && r < int(rows.size()) && c >= 0 && c < cols && rows[r][c].kind >= 0)
            return Kind(rows[r][c].kind);
        return c >= 0 && c < int(colKinds.size()) ? colKinds[c] : Kind::Edit;
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!i.isValid()) return {};
        const Cell& cell = rows[i.row()][i.column()];
        Kind k = KindAt(i.row(), i.column());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The tick or the radio buttons show the value, so the raw "1" or index must not be
            // drawn as text beside them. It is still given out for the edit role.
            if (k == Kind::Check || k == Kind::Radio)
                return role == Qt::EditRole ? cell.text : QVariant();
            return cell.text;
        case Qt::CheckStateRole:
            // Text other than "1" counts as unticked. The other kinds answer an empty variant,
            // which tells the view to draw no tick box.
            if (k == Kind::Check)
                return cell.text == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole: {
            // Column alignment is 0 for left, 1 for centre and 2 for right; other values come out
            // as left. The vertical centring is always added.
            int a = i.column() < int(colAlign.size()) ? colAlign[i.column()] : 0;
            return int((a == 1   ? Qt::AlignHCenter
                        : a == 2 ? Qt::AlignRight
                                 : Qt::AlignLeft) |
                       Qt::AlignVCenter);
        }
        case Qt::ForegroundRole:
            // Colours set on the cell come before the grey of a read-only kind, so a coloured
            // read-only cell keeps its own text colour.
            if (cell.coloured) return ToQColor(cell.fg);
            if (k == Kind::ReadOnly) return QColor(Qt::darkGray);
            return {};
        case Qt::BackgroundRole:
            if (cell.coloured) return ToQColor(cell.bg);
            return {};
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal)
            return section < int(colHeaders.size()) ? colHeaders[section] : QString();
        // A null row header shows the 1-based position, so index 4 shows 5. Such rows renumber
        // themselves when rows are inserted or removed above them, while a header set through
        // SetValue travels with its row.
        return section < int(rowHeaders.size()) && !rowHeaders[section].isNull()
                   ? rowHeaders[section]
                   : QString::number(section + 1);
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        Kind k = KindAt(i.row(), i.column());
        // Leaving here withholds both the editable and the tickable flag, so a locked grid can
        // still be selected in but neither opens editors nor toggles ticks. Radio cells get no
        // flag of their own because ClickAt handles them.
        if (readOnly) return f;
        if (k == Kind::Edit || k == Kind::DropDown) f |= Qt::ItemIsEditable;
        if (k == Kind::Check) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    bool setData(const QModelIndex& i, const QVariant& v, int role) override;

    // Tells the view that one cell needs redrawing. Code that writes to rows directly has to call
    // this afterwards, or the view goes on showing the old content.
    void Changed(int r, int c) {
        if (batch) {
            dirty = true;
            return;
        }
        QModelIndex i = index(r, c);
        emit dataChanged(i, i);
    }
};

// Makes the editors and moves text between them and the model. It also draws the radio cells,
// which have no editor, as a row of buttons inside one cell.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(GridModel* m, QObject* p) : QStyledItemDelegate(p), model(m) {}
    GridModel* model;
    // The one open editor, or null. It is mutable because Qt's createEditor and destroyEditor are
    // const, and a QPointer so that it turns null by itself if the widget is deleted some other
    // way.
    mutable QPointer<QWidget> editor;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override {
        QWidget* w;
        if (model->KindAt(i.row(), i.column()) == Kind::DropDown) {
            auto* cb = new QComboBox(parent);
            if (i.column() < int(model->colChoices.size()))
                cb->addItems(model->colChoices[i.column()]);
            w = cb;
        } else {
            w = QStyledItemDelegate::createEditor(parent, o, i);
        }
        w->setFont(DialogFont());
        // The cell is kept on the widget as column, row because the current cell may already have
        // moved on when the editor closes; the end-edit notice and GridView::edit read it from
        // here.
        w->setProperty(kCellRole, QPoint(i.column(), i.row()));
        editor = w;
        return w;
    }
    void setEditorData(QWidget* w, const QModelIndex& i) const override {
        QString t = model->rows[i.row()][i.column()].text;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(t);
            e->end(false); // the caret after the last character
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // A text that is not among the choices gives index -1, which leaves the box with
            // nothing selected.
            cb->setCurrentIndex(cb->findText(t));
        } else {
            QStyledItemDelegate::setEditorData(w, i);
        }
    }
    void setModelData(QWidget* w, QAbstractItemModel* m, const QModelIndex& i) const override {
        QString t;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            t = e->text();
        else if (auto* cb = qobject_cast<QComboBox*>(w))
            t = cb->currentText();
        else
            return QStyledItemDelegate::setModelData(w, m, i);
        // An edit that ends with the same text stores nothing, so it sends neither the store nor
        // the changed notice. A real change goes through GridModel::setData, which sends both and
        // refuses when the grid is locked.
        if (t != model->rows[i.row()][i.column()].text) m->setData(i, t, Qt::EditRole);
    }
    void destroyEditor(QWidget* w, const QModelIndex& i) const override {
        // Cleared at once, because the base only schedules the widget for deletion and IsEditing
        // would otherwise still say yes until the event loop ran. The comparison matters when the
        // next cell's editor is already open: that one must stay recorded.
        if (w == editor) editor = nullptr;
        QStyledItemDelegate::destroyEditor(w, i);
    }
    // Enter ends the edit at once, then goes to the grid (not past it, to
    // the dialog's default button). The toolkit would end the edit from the
    // event loop, after the key had reached the grid, whose handler may
    // have moved the current cell (and closed the editor) by then: the view
    // was handed an editor it no longer held.
    std::function<void(QKeyEvent*)> gridKey;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && o == editor) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Copied first, since closing the editor clears the member. The text is committed
                // before the close, and both are done before gridKey runs, so the grid's key
                // handler finds the new value in the cell. The SubmitModelCache hint leaves the
                // current cell where it is.
                QWidget* w = editor;
                emit commitData(w);
                emit closeEditor(w, QAbstractItemDelegate::SubmitModelCache);
                if (gridKey) gridKey(k);
                k->accept(); // taken, whatever the grid did with it
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (model->KindAt(i.row(), i.column()) != Kind::Radio) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // The base draws the background and the selection. It draws no text, because data() gives
        // radio cells nothing for the display role.
        QStyledItemDelegate::paint(p, o, i);
        QStringList ch = i.column() < int(model->colChoices.size()) ? model->colChoices[i.column()]
                                                                    : QStringList();
        int n = std::max<qsizetype>(1, ch.size());
        // An empty or non-numeric text converts to 0, so such a cell shows its first button as
        // chosen.
        int chosen = model->rows[i.row()][i.column()].text.toInt();
        QStyle* st = QApplication::style();
        for (int k = 0; k < ch.size(); ++k) {
            // The cell is cut into equal parts, one per choice: three choices in a cell 90 pixels
            // wide start at 0, 30 and 60, each 30 wide. ClickAt divides the width the same way, so
            // the two must be changed together.
            QRect part(o.rect.left() + o.rect.width() * k / n, o.rect.top(), o.rect.width() / n,
                       o.rect.height());
            QStyleOptionButton b;
            b.rect = part;
            b.text = ch[k];
            b.state = QStyle::State_Enabled | (k == chosen ? QStyle::State_On : QStyle::State_Off);
            st->drawControl(QStyle::CE_RadioButton, &b, p);
        }
    }
};

// The table view with three additions: keys offered to the owner first, clicks reported through
// ClickAt, and a guard against reopening an editor that is already open.
class GridView : public QTableView {
public:
    GridView(GridCtl* g, QWidget* p) : QTableView(p), ctl(g) {}
    GridCtl* ctl;
    GridDelegate* delegate = nullptr;
    bool forwardKeys = false;
    bool editOnCurrent = false;
    using QTableView::edit;

protected:
    // A cell whose editor opened as it became current is being edited: the
    // view's own move to the next cell (Tab) asks for it again.
    bool edit(const QModelIndex& i, EditTrigger trigger, QEvent* e) override {
        QWidget* open = delegate ? delegate->editor.data() : nullptr;
        if (open && i.isValid() && open->property(kCellRole) == QPoint(i.column(), i.row()))
            return true;
        return QTableView::edit(i, trigger, e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (forwardKeys) {
            Event ev;
            ev.code = Notify::GridKey;
            ev.id = ctl->Id();
            ev.value = KeyFromQt(e->key());
            QModelIndex c = currentIndex();
            // Without a current cell the index is -1, so the notice carries row 0 and column 0.
            ev.row = c.row() + 1;
            ev.col = c.column() + 1;
            // An owner that answers true has used up the key, and the view does not act on it.
            // Otherwise the view's normal handling follows, such as moving with the arrows or
            // starting an edit.
            if (ctl->Owner() && ctl->Owner()->Dispatch(ev)) return;
        }
        QTableView::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        QModelIndex i = indexAt(e->pos());
        QTableView::mousePressEvent(e);
        if (e->button() == Qt::LeftButton && i.isValid()) ClickAt(i, e->pos().x());
    }

public:
    void ClickAt(const QModelIndex& i, int x);
    // Opens the protected key handler to the delegate's gridKey, so that an Enter typed in an
    // editor takes the same path as one typed in the grid.
    void Key(QKeyEvent* e) { keyPressEvent(e); }
};

// What the control keeps for its grid. The pointers own nothing: the model and the delegate are
// children of the view, and the view is a child of the parent widget given to GridInit.
struct GridExtra : public QObject {
    GridModel* model = nullptr;
    GridDelegate* delegate = nullptr;
    GridView* view = nullptr;
};

// Null until GridInit has stored the extra, which is why GridCtl's methods test the result and
// answer 0, false or nothing before the grid is built.
GridExtra* X(const GridCtl* g) {
    return static_cast<GridExtra*>(WndImpl::Of(g)->extra.get());
}

void Send(GridCtl* g, Notify code, int row, int col) {
    DispatchFrom(g, code, row, col);
}

// The path of the user's changes: editors, ticks and radio clicks all end here, and so do the
// methods that imitate them. SetValue writes to the cell directly instead and sends no notices, so
// a handler can call it without setting off another round.
bool GridModel::setData(const QModelIndex& i, const QVariant& v, int role) {
    if (!i.isValid() || readOnly) return false;
    Kind k = KindAt(i.row(), i.column());
    QString t;
    if (role == Qt::CheckStateRole && k == Kind::Check)
        t = v.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        t = v.toString();
    else
        return false;
    // The store notice goes out while the cell still holds its old text, the changed notice once
    // it holds the new one. A handler that needs the previous value has to read it in the first.
    Send(ctl, Notify::GridStore, i.row() + 1, i.column() + 1);
    rows[i.row()][i.column()].text = t;
    Changed(i.row(), i.column());
    Send(ctl, Notify::GridChanged, i.row() + 1, i.column() + 1);
    return true;
}

void GridView::ClickAt(const QModelIndex& i, int x) {
    GridModel* m = X(ctl)->model;
    if (!m->readOnly && m->KindAt(i.row(), i.column()) == Kind::Radio) {
        int n = i.column() < int(m->colChoices.size()) ? int(m->colChoices[i.column()].size()) : 0;
        if (n > 0) {
            QRect r = visualRect(i);
            // Turns the position into a choice: with three choices, a cell starting at 100 and 90
            // wide, a click at 150 gives 50 * 3 / 90 = 1, the middle one. The clamp keeps a
            // position outside the cell within the choices, and the max avoids dividing by zero
            // for a cell without width.
            int k = std::clamp((x - r.left()) * n / std::max(1, r.width()), 0, n - 1);
            m->setData(i, QString::number(k), Qt::EditRole);
        }
    }
    // The click notice is posted, as the grid does.
    int row = i.row() + 1, col = i.column() + 1;
    GridCtl* g = ctl;
    // The host is the context object, so Qt drops the pending call if the host is destroyed first.
    // Plain row and column numbers are captured because a model index may no longer be valid when
    // the event loop gets to the call.
    QMetaObject::invokeMethod(
        &WndImpl::Of(g)->host, [g, row, col] { Send(g, Notify::GridClick, row, col); },
        Qt::QueuedConnection);
}

} // namespace

void GridInit(GridCtl& g, QWidget* parent, const Rect& place) {
    WndImpl* d = WndImpl::Of(&g);
    auto x = std::make_unique<GridExtra>();
    x->view = new GridView(&g, parent);
    x->model = new GridModel(&g);
    // setModel does not take ownership, so the view is made the parent to have the model deleted
    // with it. The delegate gets the same parent through its constructor.
    x->model->setParent(x->view);
    x->delegate = new GridDelegate(x->model, x->view);
    GridView* v = x->view;
    v->setModel(x->model);
    // The view connects itself to the delegate's closeEditor here. Slots run in the order they
    // were connected, so the end-edit connection further down must stay after this line to be
    // called once the view has closed the editor.
    v->setItemDelegate(x->delegate);
    x->delegate->gridKey = [v](QKeyEvent* k) { v->Key(k); };
    v->delegate = x->delegate;
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of one line of the dialog font plus 6 pixels: a font 14 high gives rows
    // of 20.
    v->verticalHeader()->setDefaultSectionSize(QFontMetrics(DialogFont()).height() + 6);
    v->horizontalHeader()->setHighlightSections(false);
    v->setWordWrap(false);
    v->setGeometry(place.left, place.top, place.Width(), place.Height());
    GridCtl* gp = &g;
    // The selection model exists only since setModel above, and another setModel would replace it
    // and lose this connection.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, &d->host,
                     [gp, v](const QModelIndex& cur, const QModelIndex&) {
                         if (!cur.isValid()) return;
                         Send(gp, Notify::GridCurCell, cur.row() + 1, cur.column() + 1);
                         GridModel* m = X(gp)->model;
                         // Read after the notice on purpose: its handler may have locked the grid
                         // or changed the cell's kind, and the new state decides. Only Edit cells
                         // open by themselves; drop-downs wait for a key or a click.
                         if (v->editOnCurrent && !m->readOnly &&
                             m->KindAt(cur.row(), cur.column()) == Kind::Edit)
                             v->edit(cur);
                     });
    // An edit its editor ends (a key, the focus leaving) sends the end-edit
    // notice of the cell the editor was open on, once the view is done with
    // it: by then a Tab has moved on and opened the next cell's editor.
    QObject::connect(x->delegate, &QAbstractItemDelegate::closeEditor, &d->host,
                     [gp](QWidget* editor, QAbstractItemDelegate::EndEditHint) {
                         const QVariant cell = editor ? editor->property(kCellRole) : QVariant();
                         if (!cell.isValid()) return;
                         const QPoint at = cell.toPoint();
                         Send(gp, Notify::GridEndEdit, at.y() + 1, at.x() + 1);
                     });
    // A click on a column header posts the click notice with row 0.
    QObject::connect(v->horizontalHeader(), &QHeaderView::sectionClicked, &d->host,
                     [gp](int section) { gp->ClickHeader(section + 1); });
    d->Attach(v);
    // Stored last. The current-cell handler uses X without testing it, which holds because the
    // table is still empty and no cell can become current before this point.
    d->extra = std::move(x);
}

GridCtl::GridCtl() = default;

// Calls may be nested, and each needs its own EndUpdate. Only the redraw signals sent through
// Changed are held back; rows and columns are still added and removed at once.
void GridCtl::BeginUpdate() {
    if (auto* x = X(this)) ++x->model->batch;
}

void GridCtl::EndUpdate() {
    GridExtra* x = X(this);
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth cannot fall below zero.
    if (!x || x->model->batch == 0) return;
    if (--x->model->batch == 0 && x->model->dirty) {
        x->model->dirty = false;
        emit x->model->dataChanged(x->model->index(0, 0),
                                   x->model->index(x->model->rowCount() - 1, x->model->cols - 1));
    }
}

// Adds or drops rows at the end. Growing from 3 to 5 announces the zero-based rows 3 to 4,
// shrinking from 5 to 3 removes the same two. The data has to change between the begin and end
// calls, because the view relies on them to keep its indexes and selection right.
void GridCtl::SetRowCount(int rows) {
    GridExtra* x = X(this);
    if (!x || rows < 0) return;
    GridModel* m = x->model;
    int n = int(m->rows.size());
    if (rows > n) {
        m->beginInsertRows({}, n, rows - 1);
        m->rows.resize(rows, std::vector<Cell>(m->cols));
        m->rowHeaders.resize(rows);
        m->endInsertRows();
    } else if (rows < n) {
        m->beginRemoveRows({}, rows, n - 1);
        m->rows.resize(rows);
        m->rowHeaders.resize(rows);
        m->endRemoveRows();
    }
}

int GridCtl::GetRowCount() const {
    return X(this) ? int(X(this)->model->rows.size()) : 0;
}

void GridCtl::SetColCount(int cols) {
    GridExtra* x = X(this);
    if (!x || cols < 0) return;
    GridModel* m = x->model;
    // An unchanged count must leave here, since the begin calls need a range of at least one
    // column.
    if (cols == m->cols) return;
    if (cols > m->cols)
        m->beginInsertColumns({}, m->cols, cols - 1);
    else
        m->beginRemoveColumns({}, cols, m->cols - 1);
    // Kept because cols is overwritten before the end call, which has to match the begin call
    // chosen above.
    int old = m->cols;
    m->cols = cols;
    for (auto& r : m->rows)
        r.resize(cols);
    m->colHeaders.resize(cols);
    m->colKinds.resize(cols, Kind::Edit);
    m->colChoices.resize(cols);
    m->colAlign.resize(cols, 0);
    if (cols > old)
        m->endInsertColumns();
    else
        m->endRemoveColumns();
}

int GridCtl::GetColCount() const {
    return X(this) ? X(this)->model->cols : 0;
}

void GridCtl::InsertRows(int before, int count) {
    GridExtra* x = X(this);
    if (!x || count <= 0) return;
    GridModel* m = x->model;
    // The 1-based row becomes an index limited to the table: in a table of 5 rows, 3 inserts at
    // index 2, 0 or less at the top, and 6 or more appends.
    int at = std::clamp(before - 1, 0, int(m->rows.size()));
    m->beginInsertRows({}, at, at + count - 1);
    m->rows.insert(m->rows.begin() + at, count, std::vector<Cell>(m->cols));
    m->rowHeaders.insert(m->rowHeaders.begin() + at, count, QString());
    m->endInsertRows();
}

void GridCtl::RemoveRows(int first, int count) {
    GridExtra* x = X(this);
    if (!x) return;
    GridModel* m = x->model;
    int at = first - 1;
    if (at < 0 || count <= 0 || at >= int(m->rows.size())) return;
    // Cut to the rows that exist: removing 10 rows from row 4 of 5 gives index 3 and a count of 2.
    count = std::min(count, int(m->rows.size()) - at);
    m->beginRemoveRows({}, at, at + count - 1);
    m->rows.erase(m->rows.begin() + at, m->rows.begin() + at + count);
    m->rowHeaders.erase(m->rowHeaders.begin() + at, m->rowHeaders.begin() + at + count);
    m->endRemoveRows();
}

// Row 0 addresses the column headers and column 0 the row headers; the corner 0, 0 is refused. A
// locked grid refuses the program's writes here too, headers included, so unlock it before filling
// it.
bool GridCtl::SetValue(int row, int col, std::string_view text) {
    GridExtra* x = X(this);
    if (!x || x->model->readOnly) return false;
    GridModel* m = x->model;
    if (row == 0 && col >= 1 && col <= m->cols) {
        m->colHeaders[col - 1] = ToQ(text);
        emit m->headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return true;
    }
    if (col == 0 && row >= 1 && row <= int(m->rows.size())) {
        m->rowHeaders[row - 1] = ToQ(text);
        emit m->headerDataChanged(Qt::Vertical, row - 1, row - 1);
        return true;
    }
    if (row < 1 || col < 1 || row > int(m->rows.size()) || col > m->cols) return false;
    m->rows[row - 1][col - 1].text = ToQ(text);
    m->Changed(row - 1, col - 1);
    return true;
}

std::string GridCtl::GetValue(int row, int col) const {
    GridExtra* x = X(this);
    if (!x) return {};
    GridModel* m = x->model;
    if (row == 0 && col >= 1 && col <= m->cols) return FromQ(m->colHeaders[col - 1]);
    // Goes through headerData so that a row without a header of its own answers the number it
    // shows.
    if (col == 0 && row >= 1 && row <= int(m->rows.size()))
        return FromQ(m->headerData(row - 1, Qt::Vertical, Qt::DisplayRole).toString());
    if (row < 1 || col < 1 || row > int(m->rows.size()) || col > m->cols) return {};
    return FromQ(m->rows[row - 1][col - 1].text);
}

// Sets the default of the column; cells given a kind with SetCellKind keep theirs.
void GridCtl::SetColKind(int col, CellKind kind) {
    GridExtra* x = X(this);
    if (!x || col < 1 || col > x->model->cols) return;
    x->model->colKinds[col - 1] = kind;
    // With no rows there is no valid cell to name in the signal.
    if (x->model->rowCount())
        emit x->model->dataChanged(x->model->index(0, col - 1),
                                   x->model->index(x->model->rowCount() - 1, col - 1));
}

void GridCtl::SetCellKind(int row, int col, CellKind kind) {
    GridExtra* x = X(this);
    if (!x || row < 1 || col < 1 || row > GetRowCount() || col > x->model->cols) return;
    x->model->rows[row - 1][col - 1].kind = int8_t(kind);
    x->model->Changed(row - 1, col - 1);
}

GridCtl::CellKind GridCtl::GetCellKind(int row, int col) const {
    GridExtra* x = X(this);
    return x ? x->model->KindAt(row - 1, col - 1) : CellKind::Static;
}

// The list of a drop-down column or the button labels of a radio column. Radio cells store only
// the index, so reordering the list changes what the stored values mean.
void GridCtl::SetColChoices(int col, const std::vector<std::string>& choices) {
    GridExtra* x = X(this);
    if (!x || col < 1 || col > x->model->cols) return;
    QStringList l;
    for (const auto& c : choices)
        l << ToQ(c);
    x->model->colChoices[col - 1] = l;
}

void GridCtl::SetColAlign(int col, int align) {
    GridExtra* x = X(this);
    if (!x || col < 1 || col > x->model->cols) return;
    x->model->colAlign[col - 1] = align;
}

void GridCtl::SetCellColours(int row, int col, Colour text, Colour back) {
    GridExtra* x = X(this);
    if (!x || row < 1 || col < 1 || row > GetRowCount() || col > x->model->cols) return;
    Cell& c = x->model->rows[row - 1][col - 1];
    c.coloured = true;
    c.fg = text;
    c.bg = back;
    x->model->Changed(row - 1, col - 1);
}

void GridCtl::ClearCellColours(int row, int col) {
    GridExtra* x = X(this);
    if (!x || row < 1 || col < 1 || row > GetRowCount() || col > x->model->cols) return;
    x->model->rows[row - 1][col - 1].coloured = false;
    x->model->Changed(row - 1, col - 1);
}

bool GridCtl::GetCellColours(int row, int col, Colour& text, Colour& back) const {
    GridExtra* x = X(this);
    if (!x || row < 1 || col < 1 || row > GetRowCount() || col > x->model->cols) return false;
    const Cell& c = x->model->rows[row - 1][col - 1];
    // Both colours are written even when the answer is false. After ClearCellColours they are
    // still the last ones set, because clearing only drops the flag; for a cell out of range the
    // outputs stay untouched.
    text = c.fg;
    back = c.bg;
    return c.coloured;
}

void GridCtl::SetColWidth(int col, int pixels) {
    GridExtra* x = X(this);
    if (!x || col < 1 || col > x->model->cols) return;
    // Zero or less hides the column and a positive width shows it again, matching GetColWidth,
    // which answers 0 for a hidden column.
    if (pixels <= 0) {
        x->view->setColumnHidden(col - 1, true);
    } else {
        x->view->setColumnHidden(col - 1, false);
        x->view->setColumnWidth(col - 1, pixels);
    }
}

int GridCtl::GetColWidth(int col) const {
    GridExtra* x = X(this);
    if (!x || col < 1 || col > x->model->cols || x->view->isColumnHidden(col - 1)) return 0;
    return x->view->columnWidth(col - 1);
}

void GridCtl::HideCol(int col, bool hide) {
    GridExtra* x = X(this);
    if (x && col >= 1 && col <= x->model->cols) x->view->setColumnHidden(col - 1, hide);
}

bool GridCtl::IsColHidden(int col) const {
    GridExtra* x = X(this);
    return x && col >= 1 && col <= x->model->cols && x->view->isColumnHidden(col - 1);
}

void GridCtl::HideRowHeaders(bool hide) {
    if (GridExtra* x = X(this)) x->view->verticalHeader()->setVisible(!hide);
}

int GridCtl::GetRowHeaderWidth() const {
    GridExtra* x = X(this);
    if (!x || x->view->verticalHeader()->isHidden()) return 0;
    QHeaderView* h = x->view->verticalHeader();
    // Before the view is on screen the header has not been laid out, so its preferred width is
    // answered instead. The test above uses isHidden for the same reason: isVisible would also be
    // false for a header whose window is not shown yet.
    return h->width() > 0 && x->view->isVisible() ? h->width() : h->sizeHint().width();
}

void GridCtl::SetRowHeaderWidth(int pixels) {
    if (GridExtra* x = X(this)) x->view->verticalHeader()->setFixedWidth(pixels);
}

int GridCtl::GetHeaderRowHeight() const {
    GridExtra* x = X(this);
    return x ? x->view->horizontalHeader()->sizeHint().height() : 0;
}

int GridCtl::GetClientWidth() const {
    GridExtra* x = X(this);
    if (!x) return 0;
    // Only the frame is taken off, on both sides: a view 300 wide with a frame of 1 gives 298. The
    // row headers and a vertical scroll bar are still included.
    return x->view->width() - 2 * x->view->frameWidth();
}

void GridCtl::SetReadOnly(bool locked) {
    if (GridExtra* x = X(this)) {
        // An editor already open stays open, but setData then refuses its text, so what was typed
        // is not stored.
        x->model->readOnly = locked;
        x->view->viewport()->update();
    }
}

bool GridCtl::IsReadOnly() const {
    return X(this) && X(this)->model->readOnly;
}

// Sorts an order of row indexes first and moves the rows afterwards, because the comparison reads
// its texts from the model while sorting.
void GridCtl::SortByCol(int col, bool descending) {
    GridExtra* x = X(this);
    if (!x || col < 1 || col > x->model->cols) return;
    GridModel* m = x->model;
    int c = col - 1;
    emit m->layoutAboutToBeChanged();
    std::vector<size_t> order(m->rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto key = [&](size_t r) -> const QString& { return m->rows[r][c].text; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        bool okA, okB;
        double na = key(a).toDouble(&okA), nb = key(b).toDouble(&okB);
        // Two texts that both read as numbers compare by value, so 9 comes before 10; otherwise
        // they compare as text without regard to case.
        int cmp = okA && okB ? (na < nb   ? -1
                                : na > nb ? 1
                                          : 0)
                             : QString::compare(key(a), key(b), Qt::CaseInsensitive);
        // The comparison is turned round rather than the result, so rows with equal keys keep
        // their earlier order in both directions.
        return descending ? cmp > 0 : cmp < 0;
    });
    std::vector<std::vector<Cell>> rows;
    std::vector<QString> heads;
    rows.reserve(order.size());
    for (size_t i : order) {
        rows.push_back(std::move(m->rows[i]));
        // Headers move with their rows. Null ones stay null and show the new position.
        heads.push_back(m->rowHeaders[i]);
    }
    m->rows = std::move(rows);
    m->rowHeaders = std::move(heads);
    emit m->layoutChanged();
}

bool GridCtl::SetCurrentCell(int row, int col) {
    GridExtra* x = X(this);
    if (!x || row < 1 || col < 1 || row > GetRowCount() || col > x->model->cols) return false;
    // Runs the current-cell handler set up in GridInit, so the owner gets its notice, and an
    // editor may open, before this returns. Selecting the cell that is already current sends
    // nothing.
    x->view->setCurrentIndex(x->model->index(row - 1, col - 1));
    return true;
}

bool GridCtl::GetCurrentCell(int& row, int& col) const {
    GridExtra* x = X(this);
    if (!x) return false;
    QModelIndex i = x->view->currentIndex();
    if (!i.isValid()) return false;
    row = i.row() + 1;
    col = i.column() + 1;
    return true;
}

void GridCtl::SetEditOnCurrent(bool on) {
    if (GridExtra* x = X(this)) x->view->editOnCurrent = on;
}

void GridCtl::SetKeyForwarding(bool on) {
    if (GridExtra* x = X(this)) x->view->forwardKeys = on;
}

bool GridCtl::IsEditing() const {
    GridExtra* x = X(this);
    return x && x->delegate->editor;
}

std::string GridCtl::GetEditText() const {
    GridExtra* x = X(this);
    if (!x || !x->delegate->editor) return {};
    if (auto* e = qobject_cast<QLineEdit*>(x->delegate->editor.data())) return FromQ(e->text());
    if (auto* cb = qobject_cast<QComboBox*>(x->delegate->editor.data()))
        return FromQ(cb->currentText());
    return {};
}

// Imitates a click for a shown and enabled grid. The current-cell, store and changed notices are
// sent during the call, the click notice later from the event loop.
bool GridCtl::ClickCell(int row, int col) {
    GridExtra* x = X(this);
    if (!x || !IsShown() || !IsEnabled() || row < 1 || col < 1 || row > GetRowCount() ||
        col > x->model->cols)
        return false;
    QModelIndex i = x->model->index(row - 1, col - 1);
    x->view->setCurrentIndex(i);
    GridModel* m = x->model;
    if (!m->readOnly && m->KindAt(row - 1, col - 1) == Kind::Check) {
        bool on = m->rows[row - 1][col - 1].text == QLatin1String("1");
        m->setData(i, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    QRect r = x->view->visualRect(i);
    // The click lands in the middle of the cell, which for a radio cell picks a choice: of three
    // the second, and of two also the second. ChooseCell selects a particular one.
    x->view->ClickAt(i, r.left() + r.width() / 2);
    return true;
}

bool GridCtl::ClickHeader(int col) {
    GridExtra* x = X(this);
    if (!x || !IsShown() || !IsEnabled() || col < 1 || col > x->model->cols) return false;
    GridCtl* g = this;
    QMetaObject::invokeMethod(
        &WndImpl::Of(g)->host, [g, col] { Send(g, Notify::GridClick, 0, col); },
        Qt::QueuedConnection);
    return true;
}

bool GridCtl::BeginEdit(int row, int col) {
    GridExtra* x = X(this);
    if (!x || !IsShown() || !IsEnabled() || row < 1 || col < 1 || row > GetRowCount() ||
        col > x->model->cols)
        return false;
    QModelIndex i = x->model->index(row - 1, col - 1);
    if (!(x->model->flags(i) & Qt::ItemIsEditable)) return false;
    if (x->view->currentIndex() != i) x->view->setCurrentIndex(i);
    // Making the cell current may already have opened its editor when editing on the current cell
    // is on, so a second one is not asked for.
    if (!x->delegate->editor) x->view->edit(i);
    return bool(x->delegate->editor);
}

bool GridCtl::TypeText(std::string_view text) {
    GridExtra* x = X(this);
    if (!x || !x->delegate->editor) return false;
    if (auto* e = qobject_cast<QLineEdit*>(x->delegate->editor.data())) {
        // Replaces the whole text rather than adding to it. Nothing reaches the cell until the
        // edit ends.
        e->setText(ToQ(text));
        return true;
    }
    if (auto* cb = qobject_cast<QComboBox*>(x->delegate->editor.data())) {
        int k = cb->findText(ToQ(text));
        // A drop-down takes only a text it offers, matched exactly; otherwise its selection stays
        // and the editor remains open.
        if (k < 0) return false;
        cb->setCurrentIndex(k);
        return true;
    }
    return false;
}

bool GridCtl::EndEdit() {
    GridExtra* x = X(this);
    if (!x || !x->delegate->editor) return false;
    QWidget* e = x->delegate->editor;
    // The commit must come first, as the view writes the editor's text to the model here and lets
    // go of the editor in the next step. NoHint keeps the current cell in place.
    emit x->delegate->commitData(e);
    emit x->delegate->closeEditor(e, QAbstractItemDelegate::NoHint);
    return true;
}

bool GridCtl::PressCellKey(int key) {
    GridExtra* x = X(this);
    QWidget* e = x ? x->delegate->editor.data() : nullptr;
    if (!e) return false;
    e->setFocus(Qt::OtherFocusReason);
    const int qk = QtKeyFromKey(key);
    QKeyEvent press(QEvent::KeyPress, qk, Qt::NoModifier);
    QApplication::sendEvent(e, &press);
    // The press may have closed the editor, as Enter does, or opened the next cell's, as Tab can.
    // The pointer is read again so that the release goes to the editor open now, or nowhere.
    if (QWidget* still = x->delegate->editor.data()) {
        QKeyEvent release(QEvent::KeyRelease, qk, Qt::NoModifier);
        QApplication::sendEvent(still, &release);
    }
    return true;
}

bool GridCtl::TypeCell(int row, int col, std::string_view text) {
    // Stops at the first step that fails, so a text the drop-down does not offer leaves the editor
    // open.
    return BeginEdit(row, col) && TypeText(text) && EndEdit();
}

// The choice counts from 0, unlike row and column. With the choices Red and Green, choice 1 stores
// "1" in a radio cell and "Green" in a drop-down.
bool GridCtl::ChooseCell(int row, int col, int choice) {
    GridExtra* x = X(this);
    if (!x || row < 1 || col < 1 || row > GetRowCount() || col > x->model->cols) return false;
    GridModel* m = x->model;
    CellKind k = m->KindAt(row - 1, col - 1);
    const QStringList& ch = m->colChoices[col - 1];
    if (choice < 0 || choice >= ch.size() || m->readOnly) return false;
    if (k == CellKind::Radio) {
        x->view->setCurrentIndex(m->index(row - 1, col - 1));
        return m->setData(m->index(row - 1, col - 1), QString::number(choice), Qt::EditRole);
    }
    // Goes through a real editor, so unlike the radio case it also needs the grid to be shown and
    // enabled.
    if (k == CellKind::DropDown) return TypeCell(row, col, FromQ(ch[choice]));
    return false;
}

} // namespace pui
