#pragma once
#include "tasks/union_data_model.h"
#include "utils/zyr_file_util.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The layout file: a header line "rows,columns,heightFlag,hostName,hostAddress", then
// one line "name,address,row,column" per cell, in the order of the cells. UTF-8
// without a byte-order mark, every line ended by "\n", no quoting: a field can hold
// neither "," nor a line break.
namespace UnionLayoutFile {
inline constexpr int minSide = 1;
inline constexpr int maxSide = 100;

// Rows and columns of a layout that may be listed or written.
bool isValidSide(qint64 value);
// True when every position of `rows` x `columns` has a display and none lies outside.
bool isComplete(const UnionDataModel& layout);
// The file name of a layout called `name`.
QString fileNameOf(const QString& name);
// The text between the last "/" and the last "." of `path`; nothing when no "."
// follows the last "/".
std::optional<QString> layoutNameOf(const QString& path);
// A decimal whole number with an optional sign, white space around it ignored;
// nothing for anything else or a value outside the int range.
std::optional<int> parseInteger(const QString& text);

// The one check of a display's fields, for the reader and the writer alike: the name by
// the display-name rule, the address dotted IPv4.
enum class FieldCheck { ok, name, address };
FieldCheck checkDevice(const QString& name, const QString& address);

// Why a layout cannot be written.
enum class ComposeError { none, noHost, sideOutOfRange, badName, badAddress };
struct Composed {
    QString text;  // empty unless error is none
    ComposeError error = ComposeError::none;
    int refusedCell = -1;  // badName, badAddress: the index of the cell in `cells`; -1: the host
    bool ok() const { return error == ComposeError::none; }
};
// The file text of `layout`. Refuses a layout without a host, with rows or columns
// outside minSide..maxSide, or with a name or address that checkDevice refuses (the
// reader would leave the file out), so that whatever is written reads back equal.
Composed compose(const UnionDataModel& layout);

// Reads one file's bytes, found at `path`. Nothing when they are not a readable
// layout: not UTF-8, no header, a line with too few fields, a number that is not a
// whole number, rows or columns outside minSide..maxSide, a name or address that
// checkDevice refuses, or no name in the path.
// Blank lines are skipped but keep their place (line 0 is the header); a position
// named twice takes the later line's display.
std::optional<UnionDataModel> parse(const QByteArray& bytes, const QString& path);

// Every readable layout file ("*.txt") in `folder`, in the order the file system lists
// them; other names, sub-folders and unreadable files are left out. Nothing when the
// folder is missing.
std::optional<QList<UnionDataModel>> readFolder(const QString& folder);

// Writes `text` to the file at `path`, creating its folder, replacing what was there.
FileWriteResult writeText(const QString& text, const QString& path);
}  // namespace UnionLayoutFile
