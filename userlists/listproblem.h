#pragma once

#include "net/modules.h"
#include "playlists/playlist.h"

#include <QString>

#include <optional>

namespace userlists {

// Why an import or a refresh of a list failed, or why one of its entries
// was skipped: a kind and its details, for the window (Chinese) and the
// catalog tool (English) to word.
struct ListProblem {
    enum class Kind {
        // The list as a whole: nothing imported, the last copy kept.
        NameMissing,
        NameTooLong,         // `number`: the most characters a name has
        NameControl,         // control characters in the name
        NameBlank,           // blanks before or after it
        NameTaken,           // `detail`: the name
        NoSuchList,          // `detail`: the name
        NotFetchable,        // an address of another scheme than http(s)
        NoSuchFile,
        FileGone,            // the file a list came from, at a refresh
        FileUnreadable,      // `file`: why
        HttpStatus,          // `number`: the status
        HostNotFound,
        Refused,
        ConnectionFailed,
        TimedOut,            // `number`: seconds
        CutShort,
        TwoLengths,
        TooManyRedirects,
        InsecureRedirect,    // from https to http
        HttpModule,          // `module`: why
        TransferFailed,
        Empty,
        TooLarge,            // `number`: the limit in bytes
        Binary,
        WebPage,
        NoFormat,
        Unusable,            // `reader`: why its reader gave it up
        LinesNotEntries,     // `number` of its `total` lines name nothing to open
        NoEntries,
        NoneUsable,          // none of its `total` entries; the skips say why
        Shrank,              // a refresh gave `number` entries of the `total` kept: kept unless forced
        NotKept,             // `detail`: the system's words
        NotRemoved,          // `detail`: the system's words
        NotWritten,          // an export: `detail` the system's words
        // One entry skipped, the rest kept.
        FromReader,          // `reader`: what the playlist's reader skipped
        NoAddress,
        DashAddress,         // an address starting with '-'
        ControlInAddress,
        SchemeWithoutAddress,  // `detail`: the scheme
        FileFromAddress,     // a list from an address names a file here
        BadFileAddress,
        NotAStreamScheme,    // `detail`: the scheme
        WindowsPath,
        NotAStream,          // `detail`: what was written
        NotMedia,            // `detail`: the file's name
        AddressTooLong,      // `number`: the most bytes an address has
        PastEntryCap,        // `number`: the most entries a list has; `total` items left out from here
    };
    enum class FileFault { None, Folder, NotRegular, TooLarge, System };

    Kind kind;
    int line = 0;  // where in the list; 0 for the list as a whole
    QString detail = {};
    qint64 number = 0;
    qint64 total = 0;
    std::optional<playlists::Problem> reader = {};
    FileFault file = FileFault::None;
    net::ModuleProblem module = {};
};

}  // namespace userlists
