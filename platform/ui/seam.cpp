// The interaction seam and the program's own seam over Qt's modal loops:
// message boxes and the common dialogs.
#include "platform/ui/internal.h"

#include <QColorDialog>
#include <QDrag>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <cstdio>

namespace pui {

namespace {

// Turns questions for the user into a Request and hands it to whichever Seam is current. The
// public functions near the end call EnsureApp, fill in the Request and forward it; the seam
// answers through its return value and, for most dialogs, an argument passed by reference. With no
// seam installed, QtSeam does the work: it copies the argument into a Qt dialog, runs it and
// copies the choices back only on acceptance, so a cancelled dialog leaves the caller's values as
// they were. Installed() holds the shared pointer that decides between the two.
QWidget* OwnerWidget(Wnd* owner) {
    if (!owner) owner = GetMainWindow();
    // Qt dialogs are parented to the top-level window, so an owner that is a child control is
    // traced up to its window. With no widget at all the dialog simply gets no parent.
    if (owner && owner->Impl()->widget) return owner->Impl()->widget->window();
    return nullptr;
}

const char* ButtonText(int id) {
    switch (id) {
    case kIdOk:
        return "OK";
    case kIdCancel:
        return "Cancel";
    case kIdAbort:
        return "&Abort";
    case kIdRetry:
        return "&Retry";
    case kIdIgnore:
        return "&Ignore";
    case kIdYes:
        return "&Yes";
    case kIdNo:
        return "&No";
    default:
        return "?";
    }
}

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||" as Qt's name filters.
QStringList NameFilters(const std::string& filter) {
    // The example above splits into six parts, the last two empty. The pairs at 0 and 2 give "Text
    // Files (*.txt)" and "All Files (*)"; the empty name at 4 ends the loop.
    QStringList out;
    QStringList parts = ToQ(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString pats = parts[i + 1];
        // Qt separates the patterns of one filter by spaces, so "*.a;*.b" becomes "*.a *.b".
        pats.replace(QLatin1Char(';'), QLatin1Char(' '));
        // As a Qt wildcard "*.*" asks for a dot in the name and would hide files without an
        // extension.
        if (pats == QLatin1String("*.*")) pats = QStringLiteral("*");
        QString name = parts[i];
        int paren = name.indexOf(QLatin1Char('('));
        // The patterns are appended again below, so the bracketed part is cut off first. A name
        // that starts with the bracket is kept whole, as cutting it would leave nothing.
        if (paren > 0) name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, pats);
    }
    return out;
}

class QtSeam : public Seam {
public:
    // Answers -1 when the window has no widget or its widget is not a QDialog. The value of exec()
    // is ignored: the result is the one the window recorded when it was ended, and a loop left in
    // any other way counts as Cancel.
    int RunModal(TopWnd& w, const Request&) override {
        auto* d = qobject_cast<QDialog*>(w.Impl()->widget.data());
        if (!d) return -1;
        d->exec();
        return w.IsEnded() ? w.Result() : kIdCancel;
    }

    int MessageBox(Wnd* owner, const Request& r, uint32_t style) override {
        QMessageBox box(OwnerWidget(owner));
        box.setWindowTitle(ToQ(r.caption));
        box.setText(ToQ(r.text));
        // The style packs three choices: 0x134 is Yes/No (0x4), the warning icon (0x30) and the
        // second button as default (0x100). This mask keeps the icon.
        switch (style & 0xF0) {
        case kMbIconStop:
            box.setIcon(QMessageBox::Critical);
            break;
        case kMbIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case kMbIconWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case kMbIconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        // Buttons added with a text have no id of their own, so each one is remembered with the id
        // it stands for.
        std::vector<std::pair<QAbstractButton*, int>> map;
        for (int id : r.buttons) {
            QPushButton* b =
                box.addButton(StripMnemonic(ToQ(ButtonText(id))), QMessageBox::ActionRole);
            map.emplace_back(b, id);
            // Since the buttons share ActionRole, Qt cannot tell by role which of several means
            // Cancel. The escape button has to be named, or Esc and the close box would have no
            // effect in a box with more than one button.
            if (id == r.defaultButton) box.setDefaultButton(b);
            if (id == MessageBoxCancelAnswer(style)) box.setEscapeButton(b);
        }
        box.exec();
        for (auto& m : map)
            if (box.clickedButton() == m.first) return m.second;
        return MessageBoxCancelAnswer(style);
    }

    // The title and filter go through ToQ, but paths travel as UTF-8 in both directions. On
    // acceptance fileNames is replaced, fileName is its first entry and filterIndex is the filter
    // in use.
    bool FileDialog(Wnd* owner, const Request&, FileDialogArgs& a) override {
        QFileDialog d(OwnerWidget(owner), ToQ(a.title));
        d.setAcceptMode(a.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // kMultiSelect is tested first and so wins over kFileMustExist. A save dialog keeps Qt's
        // default mode, which accepts a name that does not exist yet.
        if (!a.save)
            d.setFileMode((a.flags & kMultiSelect)     ? QFileDialog::ExistingFiles
                          : (a.flags & kFileMustExist) ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
        QStringList filters = NameFilters(a.filter);
        if (!filters.isEmpty()) {
            d.setNameFilters(filters);
            // Index 1 selects filters[0]. An index outside the list is ignored and Qt keeps its
            // own choice.
            if (a.filterIndex >= 1 && a.filterIndex <= filters.size())
                d.selectNameFilter(filters[a.filterIndex - 1]);
        }
        if (!a.defaultExt.empty()) d.setDefaultSuffix(QString::fromStdString(a.defaultExt));
        if (!a.initialFolder.empty()) d.setDirectory(QString::fromStdString(a.initialFolder));
        // Set after the initial folder, so that a full path in fileName has the last word on where
        // the dialog opens.
        if (!a.fileName.empty()) d.selectFile(QString::fromStdString(a.fileName));
        // Qt asks before overwriting unless told not to, so the option is set when the caller did
        // not request the prompt.
        if (a.save && !(a.flags & kOverwritePrompt)) d.setOption(QFileDialog::DontConfirmOverwrite);
        if (d.exec() != QDialog::Accepted) return false;
        a.fileNames.clear();
        for (const QString& f : d.selectedFiles())
            a.fileNames.push_back(f.toStdString());
        if (a.fileNames.empty()) return false;
        a.fileName = a.fileNames.front();
        // indexOf answers -1 when the filter is not in the list, for instance when there are no
        // filters, and filterIndex then becomes 0.
        a.filterIndex = int(filters.indexOf(d.selectedNameFilter())) + 1;
        return true;
    }

    bool FolderDialog(Wnd* owner, const Request& r, std::string& folder) override {
        QString f = QFileDialog::getExistingDirectory(OwnerWidget(owner), ToQ(r.caption),
                                                      QString::fromStdString(folder));
        // Qt reports a cancelled dialog as an empty path, so folder still holds the starting
        // folder in that case.
        if (f.isEmpty()) return false;
        folder = f.toStdString();
        return true;
    }

    bool ColourDialog(Wnd* owner, const Request&, Colour& c) override {
        QColor q = QColorDialog::getColor(ToQColor(c), OwnerWidget(owner));
        // Cancelling gives an invalid QColor, which must not be converted into c.
        if (!q.isValid()) return false;
        c = FromQColor(q);
        return true;
    }

    // Sizes are held in tenths of a point: 105 goes in as 10.5 and comes back as int(105 + 0.5) =
    // 105. The half rounds to the nearest tenth where a plain cast would cut off. f.colour is not
    // touched, as Qt's font dialog offers no colour.
    bool FontDialog(Wnd* owner, const Request&, FontChoice& f) override {
        QFont in(ToQ(f.face));
        in.setPointSizeF(f.pointSize10 / 10.0);
        in.setBold(f.bold);
        in.setItalic(f.italic);
        in.setUnderline(f.underline);
        in.setStrikeOut(f.strikeOut);
        bool ok = false;
        QFont out = QFontDialog::getFont(&ok, in, OwnerWidget(owner));
        if (!ok) return false;
        f.face = FromQ(out.family());
        f.pointSize10 = int(out.pointSizeF() * 10 + 0.5);
        f.bold = out.bold();
        f.italic = out.italic();
        f.underline = out.underline();
        f.strikeOut = out.strikeOut();
        return true;
    }

    // The QPrinter carries the settings in both directions: it is filled from p, edited by the
    // dialog and read back after acceptance.
    bool PrintDialog(Wnd* owner, const Request&, PrintChoice& p) override {
        QPrinter printer;
        // An empty name is not passed on, because QPrinter takes it as a request for PDF output
        // instead of the default printer.
        if (!p.printer.empty()) printer.setPrinterName(QString::fromStdString(p.printer));
        printer.setCopyCount(p.copies);
        printer.setCollateCopies(p.collate);
        // Qt reads 0 to 0 as no range, which means all pages.
        printer.setFromTo(p.pageRange ? p.fromPage : 0, p.pageRange ? p.toPage : 0);
        const QPageSize::PageSizeId paper = QPageSize::id(p.paperCode);
        // Codes that Qt does not know map to Custom; for these and for 0 the printer keeps its own
        // paper size.
        if (p.paperCode > 0 && paper != QPageSize::Custom) printer.setPageSize(QPageSize(paper));
        printer.setPageOrientation(p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // This has to follow setPrinterName, since naming a valid printer switches QPrinter back
        // to its native format.
        if (!p.outputFile.empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(p.outputFile));
        }
        QPrintDialog d(&printer, OwnerWidget(owner));
        // Besides limiting the numbers, setMinMax enables the page range choice in the dialog.
        d.setMinMax(p.minPage, p.maxPage);
        if (d.exec() != QDialog::Accepted) return false;
        p.printer = printer.printerName().toStdString();
        p.copies = printer.copyCount();
        p.collate = printer.collateCopies();
        p.pageRange = d.printRange() == QAbstractPrintDialog::PageRange;
        // Both pages can come back as 0 when no range was chosen, so test pageRange before using
        // them.
        p.fromPage = printer.fromPage();
        p.toPage = printer.toPage();
        p.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        p.selection = d.printRange() == QAbstractPrintDialog::Selection;
        p.paperCode = printer.pageLayout().pageSize().windowsId();
        // Cleared when the user moved from PDF to a real printer, so that an old file name does
        // not redirect the next job.
        p.outputFile = printer.outputFormat() == QPrinter::PdfFormat
                           ? printer.outputFileName().toStdString()
                           : std::string();
        return true;
    }

    uint32_t DragDrop(Wnd* source, const Request&, const ClipData& data,
                      uint32_t allowed) override {
        QWidget* w = source ? source->Impl()->widget.data() : nullptr;
        if (!w) return kDropNone;
        // The drag must live on the heap: Qt deletes it once the drag is over, and it owns the
        // mime data set on it.
        auto* drag = new QDrag(w);
        drag->setMimeData(ToMime(data));
        Qt::DropActions acts;
        if (allowed & kDropCopy) acts |= Qt::CopyAction;
        if (allowed & kDropMove) acts |= Qt::MoveAction;
        Qt::DropAction r = drag->exec(acts);
        // Any other outcome, such as a link or an ignored drop, is reported as kDropNone.
        return r == Qt::CopyAction ? kDropCopy : r == Qt::MoveAction ? kDropMove : kDropNone;
    }
};

// Handing out a reference to a local static lets SetSeam assign through it, and the pointer is
// ready even if it is first used during static initialisation.
Seam*& Installed() {
    static Seam* s = nullptr;
    return s;
}

QtSeam& ProgramSeam() {
    static QtSeam s;
    return s;
}

// Line breaks are written as \n to keep Describe() on one line. Quotes and backslashes pass
// unchanged, so the result is for reading and not for parsing back.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

std::string Ids(const std::vector<int>& v) {
    std::string s;
    for (int i : v)
        s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

} // namespace

// The seam is not owned: the caller keeps it alive while it is installed. Passing the returned
// pointer back restores the earlier state, also when it is null.
Seam* SetSeam(Seam* seam) {
    Seam* old = Installed();
    Installed() = seam;
    return old;
}

Seam& CurrentSeam() {
    return Installed() ? *Installed() : ProgramSeam();
}

bool SeamIsScripted() {
    return Installed() != nullptr;
}

// A message box with caption A, text B, icon 0x30 and buttons 1 and 2 reads: message box "A": "B"
// icon 0x30 buttons 1,2. The caption is printed even when empty; text, icon and buttons appear
// only when set.
std::string Request::Describe() const {
    std::string s;
    switch (kind) {
    case RequestKind::Dialog:
        s = "modal dialog " + std::to_string(templateId);
        break;
    case RequestKind::Sheet:
        s = "property sheet (pages " + Ids(pages) + ")";
        break;
    case RequestKind::MessageBox:
        s = "message box";
        break;
    case RequestKind::OpenFile:
        s = "open-file dialog";
        break;
    case RequestKind::SaveFile:
        s = "save-file dialog";
        break;
    case RequestKind::Folder:
        s = "folder dialog";
        break;
    case RequestKind::Colour:
        s = "colour dialog";
        break;
    case RequestKind::Font:
        s = "font dialog";
        break;
    case RequestKind::Print:
        s = "print dialog";
        break;
    case RequestKind::DragDrop:
        s = "drag and drop";
        break;
    case RequestKind::Popup:
        s = "popup menu";
        break;
    }
    s += " " + Quote(caption);
    if (!text.empty()) s += ": " + Quote(text);
    if (icon) {
        char b[16];
        std::snprintf(b, sizeof b, "0x%X", icon);
        s += std::string(" icon ") + b;
    }
    if (!buttons.empty()) s += " buttons " + Ids(buttons);
    return s;
}

// The list has at least one entry for any style, since unknown sets fall back to OK. MessageBox
// relies on this when it picks the default button.
std::vector<int> MessageBoxButtons(uint32_t style) {
    switch (style & 0x0F) {
    case kMbOkCancel:
        return {kIdOk, kIdCancel};
    case kMbAbortRetryIgnore:
        return {kIdAbort, kIdRetry, kIdIgnore};
    case kMbYesNoCancel:
        return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo:
        return {kIdYes, kIdNo};
    case kMbRetryCancel:
        return {kIdRetry, kIdCancel};
    default:
        return {kIdOk};
    }
}

// The sets without a Cancel button name one of their own instead: OK, Abort or No. QtSeam uses the
// answer both for the escape button and when no button was clicked.
int MessageBoxCancelAnswer(uint32_t style) {
    switch (style & 0x0F) {
    case kMbOk:
        return kIdOk;
    case kMbAbortRetryIgnore:
        return kIdAbort;
    case kMbYesNo:
        return kIdNo;
    default:
        return kIdCancel;
    }
}

int MessageBox(Wnd* owner, std::string_view text, std::string_view caption, uint32_t style) {
    EnsureApp();
    Request r;
    r.kind = RequestKind::MessageBox;
    r.caption = std::string(caption);
    r.text = std::string(text);
    r.icon = int(style & 0xF0);
    r.buttons = MessageBoxButtons(style);
    // With both bits set the third button wins. The clamp below handles short sets: the third
    // button of Yes/No gives min(2, 1) = 1, which is No.
    size_t def = (style & kMbDefButton3) ? 2 : (style & kMbDefButton2) ? 1 : 0;
    r.defaultButton = r.buttons[std::min(def, r.buttons.size() - 1)];
    return CurrentSeam().MessageBox(owner, r, style);
}

bool FileDialog(Wnd* owner, FileDialogArgs& args) {
    EnsureApp();
    Request r;
    r.kind = args.save ? RequestKind::SaveFile : RequestKind::OpenFile;
    r.caption = args.title;
    r.text = args.filter;
    return CurrentSeam().FileDialog(owner, r, args);
}

bool FolderDialog(Wnd* owner, std::string_view title, std::string& folder) {
    EnsureApp();
    Request r;
    r.kind = RequestKind::Folder;
    r.caption = std::string(title);
    // Records the starting folder before the seam can overwrite it with the chosen one.
    r.text = folder;
    return CurrentSeam().FolderDialog(owner, r, folder);
}

bool ColourDialog(Wnd* owner, Colour& colour) {
    EnsureApp();
    Request r;
    r.kind = RequestKind::Colour;
    return CurrentSeam().ColourDialog(owner, r, colour);
}

bool FontDialog(Wnd* owner, FontChoice& font) {
    EnsureApp();
    Request r;
    r.kind = RequestKind::Font;
    r.text = font.face;
    return CurrentSeam().FontDialog(owner, r, font);
}

bool PrintDialog(Wnd* owner, PrintChoice& choice) {
    EnsureApp();
    Request r;
    r.kind = RequestKind::Print;
    r.caption = choice.setupOnly ? "Print Setup" : "Print";
    return CurrentSeam().PrintDialog(owner, r, choice);
}

uint32_t DoDragDrop(Wnd* source, const ClipData& data, uint32_t allowed) {
    EnsureApp();
    Request r;
    r.kind = RequestKind::DragDrop;
    // The request carries only the format names, joined as "A,B"; the data itself is passed to the
    // seam separately.
    for (uint32_t f : data.Formats())
        r.text += (r.text.empty() ? "" : ",") + ClipboardFormatName(f);
    return CurrentSeam().DragDrop(source, r, data, allowed);
}

} // namespace pui
