// Export Job: the formats of the program's Export filter, in its order,
// with the point-name check criteria of each, the refusals, and the export
// worker's call of each format with its result (1 done, 0 failed with a
// message, -1 abandoned without one). The desktop program and linvale-cli
// both export through runExport.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "linvale/frontend/app_settings.h"
#include "linvale/frontend/ascii_fields.h"
#include "linvale/linvale.h"

namespace linvale::frontend {

enum class ExportRoute {
    Ascii,              // the program's ASCII export with a field definition (exportAsciiFile)
    Dxf,                // ExportToDXF
    QuarnRaw,           // ExportQuarnRaw
    Sdr2x,              // ExportToSDR2x (SDR2x Format and TRPS)
    Tds,                // ExportToTDS
    SoftDeskFieldBook,  // ExportToSoftFBK
    Civilsoft,          // ExportToCivilsoft
    LandSoft,           // ExportToLandSoft
    CoordinateList,     // ExportToASCII: linvale-cli's plain list, not in the Export filter
    RaptorA,            // a field-software database of the RaptorA model (exportDatabase)
    RaptorB,            // one of the RaptorB model
    PreInstalled,       // a pre-installed set (exportPreInstalled)
    Moss,               // the MOSS plug-in (exportMoss)
    NotAvailable,       // its converter is not built yet: the export is refused
};

struct ExportFormat {
    std::string_view name;  // as the Export filter lists it: "DXF Format", ...
    int stringId = 0;       // the string table id of the name
    // The point-name check criteria (SetPointNameCheckCriteria): names must
    // be numbers, and the longest name the format takes.
    int numericOnly = 0;
    int maxLength = 16;
    ExportRoute route = ExportRoute::NotAvailable;
};

// "ASCII Coordinate", "DXF Format", "Quarn Raw", "SDR2x Format", "RaptorA
// Database", "RaptorB Database", "VX-H Pre-Installed DB", "TDS Format",
// "SoftDesk Field Book", "Civilsoft Format", "TRPS", "Land Soft -
// Topocomp", "MOSS Format".
const std::vector<ExportFormat>& exportFormats();
// The format of that name (spelled as the filter spells it), or null.
const ExportFormat* findExportFormat(std::string_view name);
// The library's plain coordinate list (ExportToASCII) that linvale-cli
// offers as coord-ascii; named and checked as "ASCII Coordinate".
const ExportFormat& coordinateListFormat();

// The Export filter's "RaptorA Database" or "RaptorB Database", routed into
// a field-software database.
const ExportFormat& databaseExportFormat(bool raptorA);

// "The <format> export is not available yet."
std::string exportNotAvailableMessage(const ExportFormat& format);

// Why the export cannot write to `path` at all, before any work is done:
// the DXF block holds its path in a field of 130 bytes, and a longer path is
// refused rather than cut ("The DXF file path is longer than 129
// characters."). Empty when the path will do.
std::string exportPathRefusal(const ExportFormat& format, const std::filesystem::path& path);

// What one export needs.
struct ExportRequest {
    std::filesystem::path path;  // the file to write
    int job = 0;                 // the job slot
    int recordCount = 0;         // the job's records
    // One flag per record (1 include, 0 leave out); empty includes every
    // record. A selection of another size fails the export.
    std::span<const int> selection;
    JobSettings settings{};  // the job's settings
    // ASCII Coordinate: the field definition of the Export dialog's
    // Options; null takes the stored export definition.
    const FieldDefinition* asciiFields = nullptr;
    // ASCII Coordinate: the decimals its coordinates are written with, 1 to
    // 9; any other value keeps the definition's own.
    int asciiDecimals = 0;
    // Civilsoft, SoftDesk Field Book and the coordinate list: decimals and
    // elevation.
    CoordExportOptions coordinates{4, 1};
    int delimiter = LV_ASCII_COMMA;  // the coordinate list
    // DXF: codes, text height and stake-out; runExport puts `path` into
    // fileName (whatever it holds is not read).
    DxfExportOptions dxf{};
    // SoftDesk Field Book: the job's coordinate table (from ReprocessEx).
    std::span<const CoordTbl> table;
    // MOSS: the job's file, which its message of an unreadable input names.
    std::filesystem::path jobPath;
};

enum class ExportResult {
    Abandoned = -1,    // nothing more to say: the library has shown why, or nothing qualified
    Failed = 0,        // `message` says why
    Done = 1,          // written
    NotAvailable = 2,  // the format's converter is not built yet; nothing was done
};

inline constexpr std::string_view kExportComplete = "Export complete.";
inline constexpr std::string_view kErrorSavingFile = "Error saving file.";

struct ExportOutcome {
    ExportResult result = ExportResult::Failed;
    int code = 0;  // the export's status from the core library; 0 when it gave none
    // What the program shows: Done - kExportComplete; Failed - a refusal
    // (exportPathRefusal, exportRefusal) or kErrorSavingFile; NotAvailable -
    // exportNotAvailableMessage; Abandoned - nothing.
    std::string message;
};

// The program's export options that `format` reads, put into `request`:
// the DXF options (codes, stake-out points, text height); the ASCII export
// decimal places for ASCII Coordinate; the CivilSoft decimals and 2D/3D for
// Civilsoft; the Field Book 2D/3D for SoftDesk Field Book; the ASCII
// decimals, 2D/3D and delimiter for the coordinate list. Out-of-range
// values are not passed on: decimals outside 1 to 9 and a delimiter other
// than comma or space keep what the request held, and any 2D/3D value
// other than 0 means 3D.
void applyExportOptions(ExportRequest& request, const ExportFormat& format,
                        const ExportOptions& options);

// The export worker's step 4 for `format`: the format's point-name check
// criteria are set (SetPointNameCheckCriteria, which the coordinate exports
// apply to every name), the refusals are made (the path, then the job's
// settings), then the format's export runs. A status of -30 (no record
// qualified; the library has shown its message) is Abandoned, any other
// negative status Failed with kErrorSavingFile. The ASCII export gives Done
// for a job with records and Abandoned for an empty one. A failed or refused
// export leaves an existing file at `request.path` as it was.
//
// The point-name compatibility check (checkPointNames) is the caller's step
// before this one, because the program asks the user whether to go on.
ExportOutcome runExport(const ExportFormat& format, const ExportRequest& request);

}  // namespace linvale::frontend
