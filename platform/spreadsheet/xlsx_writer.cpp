#include "platform/spreadsheet/xlsx_writer.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/spreadsheet/sheet_password.h"

namespace Spreadsheet::XlsxWriter {
namespace {

std::mutex hookMutex;
FaultHook faultHook;

uint8_t borderCode(BorderStyle style) {
    switch (style) {
        case BorderStyle::None:
            return LXW_BORDER_NONE;
        case BorderStyle::Thin:
            return LXW_BORDER_THIN;
        case BorderStyle::Medium:
            return LXW_BORDER_MEDIUM;
        case BorderStyle::Thick:
            return LXW_BORDER_THICK;
        case BorderStyle::Double:
            return LXW_BORDER_DOUBLE;
        case BorderStyle::Dotted:
            return LXW_BORDER_DOTTED;
        case BorderStyle::Dashed:
            return LXW_BORDER_DASHED;
        case BorderStyle::Hair:
            return LXW_BORDER_HAIR;
    }
    return LXW_BORDER_NONE;
}

uint8_t horizontalCode(HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::General:
            return LXW_ALIGN_NONE;
        case HorizontalAlignment::Left:
            return LXW_ALIGN_LEFT;
        case HorizontalAlignment::Center:
            return LXW_ALIGN_CENTER;
        case HorizontalAlignment::Right:
            return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_NONE;
}

lxw_format* makeFormat(lxw_workbook* workbook, const CellStyle& style) {
    lxw_format* format = workbook_add_format(workbook);
    const CellStyle plain;
    if (style.numberFormat != plain.numberFormat)
        format_set_num_format(format, style.numberFormat.toUtf8().constData());
    if (style.font.name != plain.font.name)
        format_set_font_name(format, style.font.name.toUtf8().constData());
    if (style.font.size != plain.font.size) format_set_font_size(format, style.font.size);
    if (style.font.bold) format_set_bold(format);
    if (style.font.italic) format_set_italic(format);
    if (style.font.underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (style.font.color != 0) format_set_font_color(format, style.font.color);
    if (style.horizontal != HorizontalAlignment::General)
        format_set_align(format, horizontalCode(style.horizontal));
    if (style.vertical == VerticalAlignment::Center) format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (style.vertical == VerticalAlignment::Top) format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
    if (style.wrapText) format_set_text_wrap(format);
    format_set_left(format, borderCode(style.border(BorderSide::Left)));
    format_set_right(format, borderCode(style.border(BorderSide::Right)));
    format_set_top(format, borderCode(style.border(BorderSide::Top)));
    format_set_bottom(format, borderCode(style.border(BorderSide::Bottom)));
    if (style.hasFill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, style.fillColor);
    }
    if (!style.locked) format_set_unlocked(format);
    return format;
}

class FormatCache {
  public:
    FormatCache(lxw_workbook* workbook, const std::vector<CellStyle>& styles)
        : workbook_(workbook), styles_(styles), formats_(styles.size(), nullptr) {}

    lxw_format* get(int index) {
        if (index <= 0 || std::size_t(index) >= formats_.size()) return nullptr;
        lxw_format*& format = formats_[std::size_t(index)];
        if (!format) format = makeFormat(workbook_, styles_[std::size_t(index)]);
        return format;
    }

  private:
    lxw_workbook* workbook_;
    const std::vector<CellStyle>& styles_;
    std::vector<lxw_format*> formats_;
};

QString describe(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

void applyPageSetup(lxw_worksheet* sheet, const PageSetup& page) {
    worksheet_set_paper(sheet, uint8_t(page.paper));
    if (page.landscape)
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    if (page.fitToWidth > 0 || page.fitToHeight > 0)
        worksheet_fit_to_pages(sheet, uint16_t(page.fitToWidth), uint16_t(page.fitToHeight));
    worksheet_set_margins(sheet, page.leftMargin, page.rightMargin, page.topMargin, page.bottomMargin);
    if (page.centerHorizontally) worksheet_center_horizontally(sheet);
}

lxw_error writeCell(lxw_worksheet* sheet, int row, int column, const Cell& cell, lxw_format* format) {
    switch (cell.kind) {
        case ValueKind::Number:
        case ValueKind::DateTime:
            return worksheet_write_number(sheet, row, lxw_col_t(column), cell.number, format);
        case ValueKind::Text:
            return worksheet_write_string(sheet, row, lxw_col_t(column), cell.text.toUtf8().constData(),
                                          format);
        case ValueKind::Empty:
            return format ? worksheet_write_blank(sheet, row, lxw_col_t(column), format) : LXW_NO_ERROR;
    }
    return LXW_NO_ERROR;
}

// The cells of an area keep the styles they have in the sheet, which the
// rows write: the writer is given no format of its own for the area, or it
// would write a styled blank into every cell the area covers, millions of
// them for an area a few bytes long.
lxw_error writeMerges(lxw_worksheet* sheet, const SheetData& data) {
    for (const CellRect& merge : data.merges)
        if (lxw_error e =
                worksheet_merge_range(sheet, lxw_row_t(merge.firstRow), lxw_col_t(merge.firstColumn),
                                      lxw_row_t(merge.lastRow), lxw_col_t(merge.lastColumn), "", nullptr))
            return e;
    return LXW_NO_ERROR;
}

// Rows strictly in order, each row's height before its cells: in constant-memory
// mode the writer drops whatever comes for a row it has already passed.
lxw_error writeRows(lxw_worksheet* sheet, FormatCache& formats, const SheetData& data) {
    const int lastHeightRow = data.rowHeights.empty() ? -1 : data.rowHeights.rbegin()->first;
    const int rows = std::max(data.cells.rowCount(), lastHeightRow + 1);
    auto height = data.rowHeights.begin();
    for (int row = 0; row < rows; ++row) {
        if (height != data.rowHeights.end() && height->first == row) {
            if (lxw_error e = worksheet_set_row(sheet, lxw_row_t(row), height->second, nullptr)) return e;
            ++height;
        }
        if (row >= data.cells.rowCount()) continue;
        for (const auto& [column, cell] : data.cells.row(row)) {
            if (cell.isBlank()) continue;
            if (lxw_error e = writeCell(sheet, row, column, cell, formats.get(cell.style))) return e;
        }
    }
    return LXW_NO_ERROR;
}

lxw_error writeSheet(lxw_workbook* workbook, FormatCache& formats, const SheetData& data) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, data.name.toUtf8().constData());
    if (!sheet) return LXW_ERROR_SHEETNAME_ALREADY_USED;
    for (const auto& [first, run] : data.columnWidths.runs())
        if (lxw_error e =
                worksheet_set_column(sheet, lxw_col_t(first), lxw_col_t(run.last), run.width, nullptr))
            return e;
    if (lxw_error e = writeMerges(sheet, data)) return e;
    if (lxw_error e = writeRows(sheet, formats, data)) return e;
    applyPageSetup(sheet, data.pageSetup);
    if (data.isProtected) {
        const QByteArray password =
            data.passwordHash ? SheetPassword::textWithHash(data.passwordHash) : QByteArray();
        worksheet_protect(sheet, password.isEmpty() ? nullptr : password.constData(), nullptr);
    }
    return LXW_NO_ERROR;
}

// Constant-memory mode keeps one row in memory instead of every cell of the
// workbook (a day's log is a million cells), and writes its strings inline.
// Merged ranges need the whole sheet in memory, so workbooks with them are
// written the usual way.
bool canWriteInConstantMemory(const WorkbookSnapshot& snapshot) {
    return std::all_of(snapshot.sheets.begin(), snapshot.sheets.end(),
                       [](const SheetData& sheet) { return sheet.merges.empty(); });
}

bool isWritableFile(const QString& path) {
    // WriteUser is left out: for the superuser it says yes whatever the mode.
    constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 && (QFile::permissions(path) & kAnyWrite);
}

// The file's data reaches the disk before the rename makes it the target.
bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A new name beside the target for the workbook to be written under;
// libxlsxwriter then writes the file anew and it keeps its mode. It is created
// as every new file of the program is, readable and writable by all less the
// process's umask, so that a new workbook is no more open than the user asks.
Result<QString> reserveNameBeside(const QFileInfo& target) {
    const QString stem = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return Result<QString>::failure(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return Result<QString>::failure(QStringLiteral("no free name for the new file was found beside it"));
}

Status writeTemporary(const WorkbookSnapshot& snapshot, const QString& temporaryPath) {
    // The writer's own scratch files go beside the target, not into a /tmp that may be memory.
    QByteArray folder = QFile::encodeName(QFileInfo(temporaryPath).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = canWriteInConstantMemory(snapshot) ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(temporaryPath).constData(), &options);
    if (!workbook) return Status::failure(QStringLiteral("the file could not be created"));
    FormatCache formats(workbook, snapshot.styles);
    for (const SheetData& sheet : snapshot.sheets) {
        if (lxw_error e = writeSheet(workbook, formats, sheet)) {
            workbook_close(workbook);
            return Status::failure(describe(e));
        }
    }
    if (lxw_error e = workbook_close(workbook)) return Status::failure(describe(e));
    if (!syncFile(temporaryPath))
        return Status::failure(QStringLiteral("the file could not be flushed to disk"));
    return {};
}

}  // namespace

Status write(const WorkbookSnapshot& snapshot, const QString& path) {
    const QFileInfo target(path);
    const auto failed = [&path](const QString& why) {
        return Status::failure(QStringLiteral("The workbook could not be saved as %1: %2.").arg(path, why));
    };
    if (snapshot.sheets.empty()) return failed(QStringLiteral("it has no worksheet"));
    if (target.isDir()) return failed(QStringLiteral("a folder of that name exists"));
    // The rename below would replace a file that may not be written, so such a
    // file is refused as writing it in place would be, also for the superuser.
    if (target.exists() && !isWritableFile(target.absoluteFilePath()))
        return failed(QStringLiteral("the file is read-only or may not be written"));

    const Result<QString> reserved = reserveNameBeside(target);
    if (!reserved) return failed(reserved.error());
    const QString& temporaryPath = *reserved;

    Status status = writeTemporary(snapshot, temporaryPath);
    if (status.ok()) {
        FaultHook hook;
        {
            std::lock_guard lock(hookMutex);
            hook = faultHook;
        }
        if (hook) status = hook(temporaryPath);
    }
    // A workbook that replaces a file keeps that file's permissions.
    if (status.ok() && target.exists())
        QFile::setPermissions(temporaryPath, QFile::permissions(target.absoluteFilePath()));
    if (status.ok() && std::rename(QFile::encodeName(temporaryPath).constData(),
                                   QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        status = Status::failure(QString::fromLocal8Bit(std::strerror(errno)));
    if (!status.ok()) {
        QFile::remove(temporaryPath);
        return failed(status.error());
    }
    syncFolder(target.absolutePath());
    return {};
}

void setFaultHookForTesting(FaultHook hook) {
    std::lock_guard lock(hookMutex);
    faultHook = std::move(hook);
}

}  // namespace Spreadsheet::XlsxWriter
